#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its benchmarks (in build-bench) and prints
# the figures: the micro-benchmarks, quillmere-convert against pdftotext -raw and mutool on
# generated books and a batch, and the text extraction cases and the realistic documents
# against other engines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --bench
engine=$(scripts/build-engine.sh)
build=build-bench
cmake -S . -B "$build" -G Ninja -DQUILLMERE_BUILD_BENCHMARKS=ON -DQUILLMERE_BUILD_TESTS=ON \
    -DQUILLMERE_ENGINE_PREFIX="$engine"
cmake --build "$build"
echo "== Micro-benchmarks"
"$build/bin/conversion_benchmarks"
echo
echo "== End to end against pdftotext -raw and mutool"
bench/compare_speed.sh "$build" 5
echo
echo "== Text extraction cases, then the realistic documents"
bench/compare_extraction.sh "$build" --realistic
