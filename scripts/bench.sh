#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmarks (in build-bench: the preset
# linux-bench) and prints the figures: the micro-benchmarks, quillmere-convert against
# pdftotext -raw and mutool on generated books and a batch, and the text extraction cases
# and the realistic documents against other engines.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
prepare_build --bench
build=build-bench
cmake --preset linux-bench
cmake --build --preset linux-bench
echo "== Micro-benchmarks"
"$build/bin/conversion_benchmarks"
echo
echo "== End to end against pdftotext -raw and mutool"
bench/compare_speed.sh "$build" 5
echo
echo "== Text extraction cases, then the realistic documents"
bench/compare_extraction.sh "$build" --realistic
