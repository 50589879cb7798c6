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
# PGM pictures, and a one-page scanned PDF of each picture too. Then, run by run:
# - quillmere-convert --ocr on the scanned PDF, its document written to disk (the page
#   pictures are never written: the reader draws them itself);
# - quillmere-convert --ocr on the one-page PDFs, one command for all of them, as a batch
#   of scans is converted;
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
mkdir "$work/pages"
for picture in "$work"/page-*.pgm; do
    python3 "$here/pictures_to_pdf.py" 300 "$work/pages/$(basename "$picture" .pgm).pdf" "$picture"
done
mapfile -t page_pdfs < <(ls "$work"/pages/page-*.pdf)

ours_run() {
    rm -rf "$work/ours" && mkdir "$work/ours"
    "$convert" --ocr -o "$work/ours" "$work/scanned.pdf" >/dev/null
}
ours_pages_run() {
    rm -rf "$work/ours-pages" && mkdir "$work/ours-pages"
    "$convert" --ocr -o "$work/ours-pages" "${page_pdfs[@]}" >/dev/null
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
: >"$work/ours-pages.times"
: >"$work/theirs.times"
for ((run = 1; run <= runs; run++)); do
    echo "run $run of $runs" >&2
    seconds ours_run >>"$work/ours.times"
    seconds ours_pages_run >>"$work/ours-pages.times"
    seconds tesseract_run >>"$work/theirs.times"
done
python3 "$here/realistic/docx_text.py" "$work/ours/scanned.docx" "$work/ours.txt"
: >"$work/ours-pages.txt"
for pdf in "${page_pdfs[@]}"; do
    python3 "$here/realistic/docx_text.py" "$work/ours-pages/$(basename "$pdf" .pdf).docx" \
        "$work/page.txt"
    cat "$work/page.txt" >>"$work/ours-pages.txt"
done
cat "$work"/theirs/page-*.txt >"$work/theirs.txt"

theirs_s=$(median <"$work/theirs.times")
similarity() { python3 "$here/word_similarity.py" "$work/truth.txt" "$1" | head -n 1; }
row() { # LABEL TEXT TIMES
    local s
    s=$(median <"$3")
    printf '| %s | %s | %.2f | %.2f x |\n' "$1" "$(similarity "$2")" "$s" \
        "$(awk -v a="$s" -v b="$theirs_s" 'BEGIN { print a / b }')"
}

echo "# Text recognition on a scanned document of ${#pictures[@]} pages (300 dpi, grey)"
echo
echo "- $(nproc) cores; median of $runs runs, the three in turn"
echo
echo "| tool | word similarity | wall s | against tesseract |"
echo "|---|---:|---:|---:|"
row "quillmere-convert --ocr, the scanned PDF" "$work/ours.txt" "$work/ours.times"
row "quillmere-convert --ocr, ${#page_pdfs[@]} one-page PDFs" "$work/ours-pages.txt" \
    "$work/ours-pages.times"
row "OMP_THREAD_LIMIT=1 tesseract PAGE.png - -l eng, page after page" "$work/theirs.txt" \
    "$work/theirs.times"
