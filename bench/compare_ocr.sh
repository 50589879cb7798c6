#!/usr/bin/env bash
# Text recognition against Tesseract's own command on a scanned document made here, and
# prints a Markdown table: word similarity against the known text, and wall time.
#
#   bench/compare_ocr.sh [BUILD_DIR] [RUNS] [PAGES]
#
# BUILD_DIR (default build-bench) holds bin/quillmere-convert; RUNS (default 3) measured
# runs of each, in turn; PAGES (default 6) the document's length in pages, roughly (the
# table and headings add to it).
#
# The document (scanned_document.py: sections of prose and a table, typeset by pdfLaTeX)
# is printed to 300-dpi grey pictures with pdftoppm, as PGM for the scan and as PNG for
# Tesseract's command, the same pixels; pictures_to_pdf.py makes the scanned PDF of the
# PGM pictures. Then, run by run:
# - quillmere-convert --ocr on the scanned PDF, its document written to disk (the page
#   pictures are never written: the reader draws them itself);
# - `OMP_THREAD_LIMIT=1 tesseract PAGE.png - -l eng` on each page picture, one after
#   another, its text written to disk.
# Word similarity is bench/word_similarity.py's, of each tool's text against the known
# text. Missing Debian packages are installed with apt-get.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
runs=${2:-3}
pages=${3:-6}
# shellcheck source=realistic/install_packages.sh
source "$here/realistic/install_packages.sh"
install_missing poppler-utils tesseract-ocr tesseract-ocr-eng python3 \
    texlive-latex-base texlive-latex-recommended texlive-fonts-recommended lmodern

convert=$build/bin/quillmere-convert
[[ -x $convert ]] || { echo "no $convert; build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-ocr.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Typesetting and scanning a document of about $pages pages..." >&2
python3 "$here/scanned_document.py" "$pages" "$work/document.pdf" "$work/truth.txt"
pdftoppm -gray -r 300 "$work/document.pdf" "$work/page"
pdftoppm -gray -r 300 -png "$work/document.pdf" "$work/page"
python3 "$here/pictures_to_pdf.py" 300 "$work/scanned.pdf" "$work"/page-*.pgm
mapfile -t pictures < <(ls "$work"/page-*.png)

ours_run() {
    rm -rf "$work/ours" && mkdir "$work/ours"
    "$convert" --ocr -o "$work/ours" "$work/scanned.pdf" >/dev/null
}
tesseract_run() {
    rm -rf "$work/theirs" && mkdir "$work/theirs"
    local picture
    for picture in "${pictures[@]}"; do
        OMP_THREAD_LIMIT=1 tesseract "$picture" - -l eng 2>/dev/null \
            >"$work/theirs/$(basename "$picture" .png).txt"
    done
}
seconds() { # command
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: >"$work/ours.times"
: >"$work/theirs.times"
for ((run = 1; run <= runs; run++)); do
    echo "run $run of $runs" >&2
    seconds ours_run >>"$work/ours.times"
    seconds tesseract_run >>"$work/theirs.times"
done
python3 "$here/realistic/docx_text.py" "$work/ours/scanned.docx" "$work/ours.txt"
cat "$work"/theirs/page-*.txt >"$work/theirs.txt"

ours_s=$(median <"$work/ours.times")
theirs_s=$(median <"$work/theirs.times")
ours_similarity=$(python3 "$here/word_similarity.py" "$work/truth.txt" "$work/ours.txt" | head -n 1)
theirs_similarity=$(python3 "$here/word_similarity.py" "$work/truth.txt" "$work/theirs.txt" | head -n 1)

echo "# Text recognition on a scanned document of ${#pictures[@]} pages (300 dpi, grey)"
echo
echo "- $(nproc) cores; median of $runs runs, the two in turn"
echo
echo "| tool | word similarity | wall s | against tesseract |"
echo "|---|---:|---:|---:|"
printf '| quillmere-convert --ocr | %s | %.2f | %.2f x |\n' "$ours_similarity" "$ours_s" \
    "$(awk -v a="$ours_s" -v b="$theirs_s" 'BEGIN { print a / b }')"
printf '| OMP_THREAD_LIMIT=1 tesseract PAGE.png - -l eng, page after page | %s | %.2f | 1.00 x |\n' \
    "$theirs_similarity" "$theirs_s"
