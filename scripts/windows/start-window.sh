#!/usr/bin/env bash
# Starts the Windows window program under Wine on a virtual X display, checks that a
# window titled "Quillmere" appears, and saves a picture of it:
#
#   scripts/windows/start-window.sh SCREENSHOT.png [PROGRAM.exe]
#
# PROGRAM defaults to the build's build-windows/project/bin/quillmere.exe. Uses the Wine
# prefix in WINEPREFIX (default build-windows/wine).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"

screenshot=$(realpath -m "$1")
program=$(realpath "${2:-build-windows/project/bin/quillmere.exe}")
export WINEPREFIX="${WINEPREFIX:-$project_dir/build-windows/wine}"

if [[ -z "${QUILLMERE_WINDOW_DISPLAY:-}" ]]; then
    install_packages xvfb xauth x11-utils imagemagick
    export QUILLMERE_WINDOW_DISPLAY=1
    exec xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" "$0" "$screenshot" "$program"
fi

# Inside the virtual display: the window program, with the build's DLL folders.
prefixes=$(sed -n 's/^QUILLMERE_WINDOWS_PREFIX:[A-Z]*=//p' build-windows/project/CMakeCache.txt)
dll_dirs=()
IFS=';' read -r -a prefix_list <<<"$prefixes"
for prefix in "${prefix_list[@]}"; do
    dll_dirs+=(--dll-dir "$prefix/bin")
done
# A Wine server started without this display (by the tests before) would keep the window
# off it: the program gets a server of its own.
wineserver -k 2>/dev/null || true
scripts/windows/wine-run.sh "${dll_dirs[@]}" "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT

window=
for _ in $(seq 300); do
    window=$(xwininfo -root -tree | awk '/ "Quillmere": / { print $1; exit }')
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended before its window appeared"; exit 1; }
    sleep 0.2
done
[[ -n "$window" ]] || { echo "FAIL: no window titled \"Quillmere\" appeared"; exit 1; }
size=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
echo "PASS: window \"Quillmere\" ($window), ${size}"
# Let it paint itself before it is captured. (Xvfb has no window manager: the picture is of
# the window's inside, without a frame or title bar.)
sleep 3
import -window "$window" "png:$screenshot"
echo "Saved $screenshot"
