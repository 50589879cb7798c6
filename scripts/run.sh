#!/usr/bin/env bash
# Installs what is missing, builds Quillmere in build (the programs only: the preset
# linux-programs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
prepare_build
cmake --preset linux-programs
cmake --build --preset linux-programs
exec build/bin/quillmere "$@"
