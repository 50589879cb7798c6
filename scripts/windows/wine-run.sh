#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and in a private Wine prefix:
#
#   scripts/windows/wine-run.sh [--dll-dir DIR]... PROGRAM.exe [ARGUMENT]...
#
# Each --dll-dir is a folder where Wine looks for DLLs beside the program's own (the
# dependency prefixes and MinGW's runtime, while building). WINEPREFIX chooses the prefix
# (default: a folder in the user's cache); the first start in a new prefix creates it.
set -euo pipefail

dll_dirs=()
while [[ $# -gt 0 && "$1" == --dll-dir ]]; do
    dll_dirs+=("$2")
    shift 2
done
[[ $# -gt 0 ]] || { echo "usage: wine-run.sh [--dll-dir DIR]... PROGRAM [ARGUMENT]..." >&2; exit 2; }

export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompts to install Wine's Mono or Gecko: nothing here needs them; and no menu entries
# made on this machine for what a program puts in the Start menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64
mkdir -p "$(dirname "$WINEPREFIX")"

windows_path() { local p="$1"; echo "Z:${p//\//\\}"; }
wine_path="${WINEPATH:-}"
for dir in "${dll_dirs[@]}"; do
    wine_path="${wine_path:+$wine_path;}$(windows_path "$(realpath "$dir")")"
done
export WINEPATH="$wine_path"

exec wine "$@"
