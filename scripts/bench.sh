#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmarks (in build-bench) and prints
# the figures: the micro-benchmarks, quillmere-convert against pdftotext -raw on generated
# books, and the text extraction cases against other engines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --bench
build=build-bench
cmake -S . -B "$build" -G Ninja -DQUILLMERE_BUILD_BENCHMARKS=ON -DQUILLMERE_BUILD_TESTS=ON
cmake --build "$build"
echo "== Micro-benchmarks"
"$build/bin/conversion_benchmarks"
echo
echo "== End to end against pdftotext -raw"
bench/compare_with_pdftotext.sh "$build" 7 100 1000 10000
echo
echo "== Text extraction cases"
bench/compare_extraction.sh "$build"
