#!/usr/bin/env bash
# Converts the same PDFs with the Linux build and with the Windows build under Wine and
# compares the documents' text part (word/document.xml), byte for byte:
#
#   scripts/windows/compare-with-linux.sh [WORK_DIR]
#
# The PDFs: the realistic corpus's pdfTeX and LibreOffice documents
# (bench/realistic/make_corpus.sh tex lo), its 300-page LaTeX book
# (make_latex_book.sh) and every extraction case (write_extraction_fixtures). The Linux
# programs come from build-tests/ (the test command's build, the preset linux-tests,
# configured here when missing and brought up to date), the Windows ones from
# build-windows/stage, as they are installed.
# Prints one line per document that differs and a count; exits 1 when any differs.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"

work="${1:-build-windows/compare}"
windows_bin=build-windows/stage/bin
linux_build=build-tests
[[ -x "$windows_bin/quillmere-convert.exe" ]] ||
    { echo "build the Windows programs first (scripts/windows/build.sh)" >&2; exit 2; }
# The Linux side is built from the same sources every time (a build left from an older
# checkout would compare the Windows programs with older ones).
if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
    scripts/install-deps.sh --tests
    cmake --preset linux-tests >/dev/null
fi
cmake --build --preset linux-tests --target quillmere-convert quillmere-reader \
    write_extraction_fixtures >/dev/null

rm -rf "$work"
mkdir -p "$work/pdf" "$work/linux" "$work/windows"
bench/realistic/make_corpus.sh "$work/corpus" tex lo >/dev/null
cp "$work"/corpus/*.pdf "$work/pdf/"
bench/realistic/make_latex_book.sh 300 "$work/pdf/latex_book.pdf" >/dev/null
"$linux_build/bin/write_extraction_fixtures" "$work/cases" >/dev/null
for pdf in "$work"/cases/*.pdf; do
    cp "$pdf" "$work/pdf/case_$(basename "$pdf")"
done

# Both converters read the same files in one batch each; Windows gets them by their
# Windows names (Z: is the root of the Linux file system under Wine).
pdfs=("$work"/pdf/*.pdf)
"$linux_build/bin/quillmere-convert" -o "$work/linux" "${pdfs[@]}" >"$work/linux.log" 2>&1 || true
windows_pdfs=()
for pdf in "${pdfs[@]}"; do
    windows_pdfs+=("Z:$(realpath "$pdf" | tr / '\\')")
done
scripts/windows/wine-run.sh "$windows_bin/quillmere-convert.exe" \
    -o "Z:$(realpath "$work/windows" | tr / '\\')" "${windows_pdfs[@]}" \
    >"$work/windows.log" 2>&1 || true

differing=0
compared=0
for pdf in "${pdfs[@]}"; do
    name=$(basename "$pdf" .pdf)
    linux="$work/linux/$name.docx"
    windows="$work/windows/$name.docx"
    if [[ ! -f "$linux" && ! -f "$windows" ]]; then
        continue  # a case that fails on purpose, on both
    fi
    compared=$((compared + 1))
    if [[ ! -f "$linux" || ! -f "$windows" ]]; then
        echo "differs: $name (converted on one system only)"
        differing=$((differing + 1))
    elif ! cmp -s <(unzip -p "$linux" word/document.xml) <(unzip -p "$windows" word/document.xml); then
        echo "differs: $name"
        differing=$((differing + 1))
    fi
done
# The failures must be the same too, file for file.
failures() { grep -o '^Error converting [^:]*' "$1" | sed 's|.*[/\\]||' | sort; }
if ! diff <(failures "$work/linux.log") <(failures "$work/windows.log") >/dev/null; then
    echo "differs: the files that failed"
    diff <(failures "$work/linux.log") <(failures "$work/windows.log") || true
    differing=$((differing + 1))
fi
echo "$compared documents compared, $differing differ"
[[ $differing -eq 0 ]]
