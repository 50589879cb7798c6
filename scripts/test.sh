#!/usr/bin/env bash
# Installs what is missing, builds Quillmere with its tests in build-tests and runs the
# whole suite. Under CI (CI=true) compiler warnings are errors. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
engine=$(scripts/build-engine.sh)
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
cmake -S . -B build-tests -G Ninja -DQUILLMERE_BUILD_TESTS=ON -DQUILLMERE_WERROR="$werror" \
    -DQUILLMERE_ENGINE_PREFIX="$engine"
cmake --build build-tests
ctest --test-dir build-tests --output-on-failure -j"$(nproc)" "$@"
