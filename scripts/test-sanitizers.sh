#!/usr/bin/env bash
# Installs what is missing, builds Quillmere and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debug, in build-asan) and runs the whole suite there.
# A sanitizer report ends the program that made it, so the test that ran it fails.
# Arguments go to ctest (for example -R conversion to run only some tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
engine=$(scripts/build-engine.sh)

# Leaks are reported at exit; the only ones let pass are fontconfig's configuration, which
# it keeps until the process ends (tests/lsan_suppressions.txt). Undefined behaviour is
# reported with a stack and stops the program (the build also passes
# -fno-sanitize-recover). The settings reach the programs that the tests start too.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_SANITIZE=ON \
    -DQUILLMERE_BUILD_TESTS=ON -DQUILLMERE_ENGINE_PREFIX="$engine"
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" "$@"
