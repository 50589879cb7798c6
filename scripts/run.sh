#!/usr/bin/env bash
# Installs what is missing, builds Quillmere in build (the programs only) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DQUILLMERE_BUILD_TESTS=OFF
cmake --build build
exec build/bin/quillmere "$@"
