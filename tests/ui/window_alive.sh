#!/usr/bin/env bash
# The window while its batch runs, on a virtual X display. A window program (window_batch)
# converts long PDFs; from the moment it presses Convert, a small X client
# (x11_window_probe) pings its window as a window manager does, and after each answer
# clicks all over it, presses Tab, space or Return and asks it to close. The program ends
# as soon as the batch has, answering nothing more, so every answer came while the batch
# ran. Passes when:
#   - the window answered ping after ping all through the batch (at least 3: a window
#     that stops answering while it converts answers none, as the ping that it leaves
#     waiting is the last), and none waited as long as the 5 seconds after which a
#     desktop calls a window not responding;
#   - none of the input was acted on: the dialogs asked for are the choice of the files
#     and of the folder and one "Done", and the window is still open;
#   - every document was written, and each file's console line printed.
#
#   window_alive.sh WINDOW_BATCH X11_WINDOW_PROBE [--files N] [--pages N] [--interval MS]
#
# The batch is 8 files of 3,000 pages unless told; pings go 100 ms apart. The longest
# answer is printed. Needs xvfb-run (Debian package xvfb) and xauth; exits with 77, which
# ctest counts as skipped, without them.
set -euo pipefail

window_batch=$1
probe=$2
shift 2
files=8
pages=3000
interval=100
while [[ $# -gt 0 ]]; do
    case "$1" in
        --files) files=$2; shift 2 ;;
        --pages) pages=$2; shift 2 ;;
        --interval) interval=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

if [[ -z "${QUILLMERE_ALIVE_DISPLAY:-}" ]]; then
    for tool in xvfb-run:xvfb xauth:xauth; do
        command -v "${tool%%:*}" >/dev/null ||
            { echo "SKIP: ${tool%%:*} not found (package ${tool#*:})"; exit 77; }
    done
    export QUILLMERE_ALIVE_DISPLAY=1
    # Two virtual displays started at the same moment may pick the same number, and one
    # of them loses it: such a run is tried again, on a display of its own.
    for attempt in 1 2 3; do
        status=0
        output=$(xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
            "$0" "$window_batch" "$probe" --files "$files" --pages "$pages" \
            --interval "$interval" 2>&1) || status=$?
        if [[ $status -eq 0 || $output != *"cannot open the display"* &&
              $output != *"could not connect to display"* ]]; then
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
work=$(mktemp -d)
pid=
cleanup() {
    [[ -z "$pid" ]] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/in" "$work/out"
"$window_batch" --write-pdfs "$work/in" "$files" "$pages"
pdfs=()
for ((file = 1; file <= files; ++file)); do
    pdfs+=("$work/in/long-$file.pdf")
done

export QT_QPA_PLATFORM=xcb
"$window_batch" --started "$work/started" "$work/report" "$work/out" "${pdfs[@]}" \
    >"$work/console" &
pid=$!
while [[ ! -e "$work/started" ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the window program ended before its batch"; exit 1; }
    sleep 0.05
done
"$probe" Quillmere --poke --interval "$interval" >"$work/probe" ||
    { cat "$work/probe"; echo "FAIL: the window could not be pinged"; exit 1; }
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || { echo "FAIL: the window program ended with $status"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

summary=$(grep '^pings: ' "$work/probe")
echo "$summary"
read -r answered unanswered longest < <(sed -E \
    's/^pings: ([0-9]+) answered, ([0-9]+) unanswered, longest answer ([0-9.]+) ms.*/\1 \2 \3/' \
    <<<"$summary")
if [[ $answered -lt 3 ]]; then
    fail "the window answered $answered ping(s) while its batch ran (too short a batch, or a window that does not answer while it converts)"
fi
[[ $unanswered -le 1 ]] || fail "$unanswered pings went unanswered"
awk -v longest="$longest" 'BEGIN { exit !(longest < 5000) }' ||
    fail "a ping waited $longest ms for its answer"

expected=$(printf '%s\n' \
    "files: Select PDF Files | PDF files (*.pdf)" \
    "directory: Select Directory to Save the Word Files" \
    "information: Done | PDF to Word conversion completed." \
    "window: shown")
if [[ "$(cat "$work/report")" != "$expected" ]]; then
    fail "the window did other than its batch; its dialogs and state:"
    cat "$work/report"
fi
documents=$(find "$work/out" -name '*.docx' | wc -l)
[[ $documents -eq $files ]] || fail "$documents documents of $files"
lines=$(grep -c '^Converted .* to .*\.docx$' "$work/console" || true)
[[ $lines -eq $files ]] || fail "$lines console lines of $files"

[[ $failed -eq 0 ]] || exit 1
echo "PASS: the window answered $answered pings while it converted $files files of $pages pages, the longest after $longest ms, and acted on none of its input"
