#!/usr/bin/env bash
# Starts the real window program on a virtual X display and checks that a window titled
# "Quillmere" of 400x350 appears. With --screenshot FILE it also saves a PNG of the window.
#
#   window_smoke.sh PATH/TO/quillmere [--screenshot FILE]
#
# Needs xvfb-run (Debian package xvfb) and xwininfo (x11-utils); --screenshot also needs
# import (imagemagick). Exits with 77, which ctest counts as skipped, when they are missing.
set -euo pipefail

program=$1
screenshot=
if [[ "${2:-}" == "--screenshot" ]]; then
    screenshot=$(realpath -m "$3")
fi

require() {
    command -v "$1" >/dev/null || { echo "SKIP: $1 not found (package $2)"; exit 77; }
}

if [[ -z "${QUILLMERE_SMOKE_DISPLAY:-}" ]]; then
    require xvfb-run xvfb
    require xwininfo x11-utils
    [[ -z "$screenshot" ]] || require import imagemagick
    export QUILLMERE_SMOKE_DISPLAY=1
    args=("$program")
    [[ -z "$screenshot" ]] || args+=(--screenshot "$screenshot")
    # Two virtual displays started at the same moment (test runs side by side) may pick the
    # same number, and one of them loses it: a run that could not reach its display is
    # tried again, on a display of its own.
    for attempt in 1 2 3; do
        status=0
        output=$(xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
            "$0" "${args[@]}" 2>&1) || status=$?
        if [[ $status -eq 0 || $output != *"could not connect to display"* ]]; then
            printf '%s\n' "$output"
            exit "$status"
        fi
        echo "display lost to another run (attempt $attempt); trying again"
        sleep 1
    done
    printf '%s\n' "$output"
    exit 1
fi

# From here on we run inside the virtual display.
export QT_QPA_PLATFORM=xcb
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree | awk '/ "Quillmere": / { print $1; exit }')
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended before its window appeared"; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "FAIL: no window titled \"Quillmere\" appeared"; exit 1; }

info=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
if [[ "$width" != 400 || "$height" != 350 ]]; then
    echo "FAIL: the window is ${width}x${height}, not 400x350"
    exit 1
fi
echo "PASS: window \"Quillmere\" ($window) is ${width}x${height}"

if [[ -n "$screenshot" ]]; then
    # Let the window paint itself before it is captured.
    sleep 1
    import -window "$window" "png:$screenshot"
    echo "Saved $screenshot"
fi
