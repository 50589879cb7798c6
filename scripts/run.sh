#!/usr/bin/env bash
# Installs what is missing, builds Quillmere in build (the programs only) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
engine=$(scripts/build-engine.sh)
cmake -S . -B build -G Ninja -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_ENGINE_PREFIX="$engine"
cmake --build build
exec build/bin/quillmere "$@"
