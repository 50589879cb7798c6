#!/usr/bin/env bash
# End-to-end comparison of quillmere-convert with pdftotext -raw (the same PDF engine,
# writing plain text) on generated text books: median wall time over alternating runs and
# the peak resident memory of each, then the ratios.
#
# usage: bench/compare_with_pdftotext.sh [BUILD_DIR] [RUNS] [PAGES...]
#        defaults: build-bench, 7 runs, 100 and 1000 pages
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
runs=${2:-7}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100 1000)

convert="$build/bin/quillmere-convert"
reader="$build/bin/quillmere-reader"
[[ -x "$convert" && -x "$reader" ]] || { echo "no $convert or $reader: build first" >&2; exit 1; }
for tool in pdftotext /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "seconds kilobytes" for one run of a command.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g | tail -n 1; }

printf '| pages | input MB | quillmere-convert s | pdftotext -raw s | quillmere-convert MB | pdftotext -raw MB |\n'
printf '|---:|---:|---:|---:|---:|---:|\n'
ratios=()
for pages in "${sizes[@]}"; do
    pdf="$work/book$pages.pdf"
    python3 "$here/make_book_pdf.py" "$pages" "$pdf"
    : > "$work/ours"; : > "$work/theirs"; : > "$work/reader"
    # Warm the page cache, then alternate the two so that drift hits both alike.
    "$convert" -o "$work" "$pdf" >/dev/null; pdftotext -raw "$pdf" "$work/out.txt"
    for ((i = 0; i < runs; i++)); do
        measure "$convert" -o "$work" "$pdf" >> "$work/ours"
        measure pdftotext -raw "$pdf" "$work/out.txt" >> "$work/theirs"
    done
    # The page text is read in the reader program, alive beside the converter: its peak is
    # measured on its own and added, which overstates the pair's peak a little.
    measure "$reader" --memory-limit 536870912 -- "$pdf" >> "$work/reader"
    ours_s=$(cut -d' ' -f1 "$work/ours" | median)
    theirs_s=$(cut -d' ' -f1 "$work/theirs" | median)
    ours_kb=$(( $(cut -d' ' -f2 "$work/ours" | maximum) + $(cut -d' ' -f2 "$work/reader" | maximum) ))
    theirs_kb=$(cut -d' ' -f2 "$work/theirs" | maximum)
    input_mb=$(awk -v b="$(stat -c %s "$pdf")" 'BEGIN { printf "%.1f", b / 1048576 }')
    awk -v p="$pages" -v in_mb="$input_mb" -v a="$ours_s" -v b="$theirs_s" -v c="$ours_kb" -v d="$theirs_kb" \
        'BEGIN { printf "| %d | %s | %.3f | %.3f | %.1f | %.1f |\n", p, in_mb, a, b, c / 1024, d / 1024 }'
    ratios+=("$(awk -v p="$pages" -v a="$ours_s" -v b="$theirs_s" -v c="$ours_kb" -v d="$theirs_kb" -v in_mb="$input_mb" \
        'BEGIN { printf "%d pages: time %.2f x pdftotext -raw; memory %.2f x (limit 1.5 x + 16 MiB = %.1f MB, %.1f MB)", p, a / b, c / d, (1.5 * d + 16384) / 1024, c / 1024 }')")
done
echo
echo "Median of $runs alternating runs. Memory is the largest peak resident set of any run;"
echo "for quillmere-convert, its peak plus the peak of its page-reading process."
for line in "${ratios[@]}"; do echo "$line"; done
