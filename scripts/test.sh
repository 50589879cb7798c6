#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its tests in build-tests (the preset
# linux-tests) and runs the whole suite. Under CI (CI=true) compiler warnings are errors.
# Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
prepare_build --tests
cmake --preset linux-tests -DQUILLMERE_WERROR="$werror"
cmake --build --preset linux-tests
ctest --preset linux-tests -j"$(nproc)" "$@"
