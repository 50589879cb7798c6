#!/usr/bin/env bash
# Compares page text extraction on the repository's extraction fixtures: ours
# (print_pages_text) against `pdftotext -raw`, `pdftotext` (its default layout mode) and
# `mutool draw -F txt`. Prints a Markdown table with "pass" or "FAIL" per case and engine.
#
#   bench/compare_extraction.sh [BUILD_DIR] [--diff] [--realistic]
#
# BUILD_DIR defaults to `build-bench`; the two tools are built there if missing. With --diff,
# every failing engine's normalised output is shown on standard error next to the expected
# text. With --realistic, the word similarity table of the realistic corpus follows
# (bench/realistic/compare.sh, which writes the corpus to its default folder the first
# time). Nothing is written into the repository: fixtures and outputs go to a temporary
# directory that is removed at the end.
#
# Every engine's output is brought to the form of the expected text (pages joined by form
# feeds, no line feed after a page's last line) before it is compared byte for byte:
# - ours: print_pages_text already prints that form; nothing is changed.
# - pdftotext -raw: each page is terminated by a form feed, so the last form feed is
#   dropped and the rest split on form feeds; the line feed after each page's last line
#   is removed.
# - pdftotext (default reading-order mode): split the same way; this mode ends every text
#   block with an empty line (its block separator, also at the end of each non-empty
#   page), so empty lines are dropped, then the line feeds ending each page.
# - mutool: each page is terminated by a form feed and a line feed, so the output is split
#   on those; every text block ends with an empty line, its block separator, so empty
#   lines are dropped, then the line feeds ending each page.
# No expected page holds an empty line, so dropping them costs no engine a case. Spaces
# are never touched.
# Diagnostics on standard error are ignored; an engine that exits non-zero fails the case.
set -euo pipefail

build_dir=build-bench
show_diff=0
realistic=0
for arg in "$@"; do
    case "$arg" in
        --diff) show_diff=1 ;;
        --realistic) realistic=1 ;;
        -h | --help)
            sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *) build_dir=$arg ;;
    esac
done

install_if_missing() { # command package
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "Installing $2 for $1..." >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" apt-get install -y -qq "$2" >&2
}
install_if_missing pdftotext poppler-utils
install_if_missing mutool mupdf-tools

bin=$build_dir/bin
targets=(print_pages_text write_extraction_fixtures)
[ "$realistic" -eq 1 ] && targets+=(quillmere-convert)
for target in "${targets[@]}"; do
    [ -x "$bin/$target" ] && continue
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        echo "No configured build in $build_dir; run: cmake -S . -B $build_dir -G Ninja" >&2
        exit 1
    fi
    cmake --build "$build_dir" --target "${targets[@]}" >&2
    break
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-extraction.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The tool lists the case names in their order.
mapfile -t cases < <("$bin/write_extraction_fixtures" "$work/fixtures")

# Reads an engine's raw output on standard input, writes it in the expected text's form.
normalise() { # engine
    case "$1" in
        ours) cat ;;
        pdftotext-raw)
            perl -0777 -ne 's/\f\z//; my @pages = split /\f/, $_, -1;
                s/\n\z// for @pages; print join "\f", @pages' ;;
        pdftotext-blocks)
            perl -0777 -ne 's/\f\z//; my @pages = split /\f/, $_, -1;
                for (@pages) { s/^\n+//; s/\n\n+/\n/g; s/\n+\z// } print join "\f", @pages' ;;
        mutool)
            perl -0777 -ne 's/\f\n\z//; my @pages = split /\f\n/, $_, -1;
                for (@pages) { s/^\n+//; s/\n\n+/\n/g; s/\n+\z// } print join "\f", @pages' ;;
    esac
}

run_engine() { # engine pdf
    case "$1" in
        ours) "$bin/print_pages_text" "$2" ;;
        raw) pdftotext -raw -enc UTF-8 "$2" - ;;
        layout) pdftotext -enc UTF-8 "$2" - ;;
        mutool) mutool draw -q -F txt "$2" ;;
    esac
}

normaliser_of() { # engine
    case "$1" in
        ours) echo ours ;;
        raw) echo pdftotext-raw ;;
        layout) echo pdftotext-blocks ;;
        mutool) echo mutool ;;
    esac
}

engines=(ours raw layout mutool)
declare -A passed=([ours]=0 [raw]=0 [layout]=0 [mutool]=0)
count=0

echo "| case | ours | pdftotext -raw | pdftotext | mutool |"
echo "|---|---|---|---|---|"
for name in "${cases[@]}"; do
    pdf="$work/fixtures/$name.pdf"
    expected="$work/fixtures/$name.txt"
    row="| $name |"
    count=$((count + 1))
    for engine in "${engines[@]}"; do
        out="$work/$name.$engine.txt"
        if run_engine "$engine" "$pdf" 2>/dev/null >"$out.raw" &&
            normalise "$(normaliser_of "$engine")" <"$out.raw" >"$out" &&
            cmp -s "$out" "$expected"; then
            row+=" pass |"
            passed[$engine]=$((passed[$engine] + 1))
        else
            row+=" FAIL |"
            if [ "$show_diff" -eq 1 ]; then
                {
                    echo "--- $name, $engine: expected, then got (form feeds shown as ^L)"
                    sed 's/\f/^L/g' "$expected"; echo
                    echo "+++"
                    [ -f "$out" ] && sed 's/\f/^L/g' "$out"; echo
                } >&2
            fi
        fi
    done
    echo "$row"
done
echo "| **passed** | ${passed[ours]}/$count | ${passed[raw]}/$count | ${passed[layout]}/$count | ${passed[mutool]}/$count |"

if [ "$realistic" -eq 1 ]; then
    echo
    echo "Realistic documents, word similarity against the known text:"
    echo
    "$(dirname "$0")/realistic/compare.sh" "$build_dir"
fi
