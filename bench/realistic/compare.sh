#!/usr/bin/env bash
# Compares how well page text is read back from the realistic corpus (make_corpus.sh):
# ours (quillmere-convert, then the paragraphs of the .docx, one per line), `pdftotext
# -raw`, `pdftotext` (its default mode), `pdftotext -layout` and `mutool draw -F txt`,
# each scored against the known text with bench/word_similarity.py. Prints a Markdown
# table: the word similarity of each tool per document, the mean, the mean with line-end
# hyphen splits read as the words they split, and each tool's totals of joined words,
# split words and line-end hyphen splits.
#
#   bench/realistic/compare.sh BUILD_DIR [OUTDIR] [--details] [--by-producer]
#
# BUILD_DIR holds bin/quillmere-convert. OUTDIR (default: $TMPDIR or /tmp, then
# quillmere-realistic-corpus) holds the corpus; it is written there first unless
# OUTDIR/corpus.list shows that it is complete. The tools' outputs are left in
# OUTDIR/outputs/TOOL/NAME.txt for a look. With --by-producer, both means for each
# producer (the prefix of the documents' names: tex, lo, xetex, chrome...) follow in a
# table of their own. With --details, each tool's joined and split words per document
# follow the tables.
#
# The only change made to the tools' outputs is that form feeds (page ends) are dropped;
# everything else is word_similarity's own normalisation.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
options=()
positional=()
for arg in "$@"; do
    case "$arg" in
        --details | --by-producer) options+=("$arg") ;;
        -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) positional+=("$arg") ;;
    esac
done
[[ ${#positional[@]} -ge 1 ]] ||
    { echo "usage: $0 BUILD_DIR [OUTDIR] [--details] [--by-producer]" >&2; exit 2; }
build=${positional[0]}
corpus=${positional[1]:-${TMPDIR:-/tmp}/quillmere-realistic-corpus}
convert="$build/bin/quillmere-convert"
[[ -x $convert ]] || { echo "no $convert: build first" >&2; exit 1; }

source "$here/install_packages.sh"
install_missing poppler-utils mupdf-tools python3

if [[ ! -f $corpus/corpus.list ]]; then
    echo "Writing the corpus to $corpus..." >&2
    "$here/make_corpus.sh" "$corpus" >&2
fi

outputs=$corpus/outputs
rm -rf "$outputs"
mkdir -p "$outputs"/{ours,raw,default,layout,mutool,docx}
mapfile -t names < "$corpus/corpus.list"

# Ours: all documents in one run; a document that fails to convert gets no text.
pdfs=()
for name in "${names[@]}"; do pdfs+=("$corpus/$name.pdf"); done
"$convert" -o "$outputs/docx" "${pdfs[@]}" >/dev/null 2>"$outputs/ours.log" ||
    echo "quillmere-convert failed on some documents: see $outputs/ours.log" >&2
for name in "${names[@]}"; do
    docx=$outputs/docx/$name.docx
    [[ -f $docx ]] && python3 "$here/docx_text.py" "$docx" "$outputs/ours/$name.txt"
done

# The others: one document at a time; form feeds dropped.
for name in "${names[@]}"; do
    pdf=$corpus/$name.pdf
    { pdftotext -raw "$pdf" - 2>/dev/null || true; } | tr -d '\f' > "$outputs/raw/$name.txt"
    { pdftotext "$pdf" - 2>/dev/null || true; } | tr -d '\f' > "$outputs/default/$name.txt"
    { pdftotext -layout "$pdf" - 2>/dev/null || true; } | tr -d '\f' > "$outputs/layout/$name.txt"
    { mutool draw -q -F txt "$pdf" 2>/dev/null || true; } | tr -d '\f' > "$outputs/mutool/$name.txt"
done

python3 "$here/score_table.py" "$corpus" "$outputs" "${options[@]}" \
    "ours=quillmere-convert" "raw=pdftotext -raw" "default=pdftotext" \
    "layout=pdftotext -layout" "mutool=mutool"
