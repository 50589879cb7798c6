#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its tests and runs the whole suite.
# Under CI (CI=true) compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
cmake -S . -B build -G Ninja -DQUILLMERE_BUILD_TESTS=ON -DQUILLMERE_WERROR="$werror"
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
