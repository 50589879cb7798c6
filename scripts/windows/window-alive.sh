#!/usr/bin/env bash
# The Windows window while its batch runs, under Wine on a virtual X display. The test
# suite's window program (window_batch.exe) converts long PDFs; from the moment it presses
# Convert, window_hang_probe.exe asks its window whether it hangs as the shell does
# (WM_NULL through SendMessageTimeoutW with SMTO_ABORTIFHUNG, and IsHungAppWindow), and
# after each answer clicks all over it, presses Tab, space or Return and asks it to close.
# The program ends as soon as the batch has, answering nothing more, so every answer came
# while the batch ran. Passes when:
#   - the window answered probe after probe all through the batch (at least 3), none was
#     left unanswered but the last (sent as the window went), and it was never hung;
#   - none of the input was acted on: the dialogs asked for are the choice of the files
#     and of the folder and one "Done", and the window is still open;
#   - every document was written, and each file's console line printed.
#
#   scripts/windows/window-alive.sh [--files N] [--pages N] [--interval MS]
#
# The batch is 8 files of 3,000 pages unless told; probes go 250 ms apart. The longest
# answer is printed. Uses the build's build-windows/project/bin and the Wine prefix in
# WINEPREFIX (default build-windows/wine).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"

files=8
pages=3000
interval=250
while [[ $# -gt 0 ]]; do
    case "$1" in
        --files) files=$2; shift 2 ;;
        --pages) pages=$2; shift 2 ;;
        --interval) interval=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
bin=$project_dir/build-windows/project/bin
export WINEPREFIX="${WINEPREFIX:-$project_dir/build-windows/wine}"

if [[ -z "${QUILLMERE_WINDOW_DISPLAY:-}" ]]; then
    install_packages xvfb xauth
    export QUILLMERE_WINDOW_DISPLAY=1
    exec xvfb-run --auto-servernum --server-args="-screen 0 800x600x24" \
        "$0" --files "$files" --pages "$pages" --interval "$interval"
fi

# Inside the virtual display: the test programs, with the build's DLL folders.
prefixes=$(sed -n 's/^QUILLMERE_WINDOWS_PREFIX:[A-Z]*=//p' build-windows/project/CMakeCache.txt)
dll_dirs=()
IFS=';' read -r -a prefix_list <<<"$prefixes"
for prefix in "${prefix_list[@]}"; do
    dll_dirs+=(--dll-dir "$prefix/bin")
done
run() { scripts/windows/wine-run.sh "${dll_dirs[@]}" "$@"; }
windows_path() { local p="$1"; echo "Z:${p//\//\\}"; }

work=$(mktemp -d)
pid=
cleanup() {
    [[ -z "$pid" ]] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A Wine server started without this display (by the tests before) would keep the window
# off it: the programs get a server of their own.
wineserver -k 2>/dev/null || true
mkdir "$work/in" "$work/out"
run "$bin/window_batch.exe" --write-pdfs "$(windows_path "$work/in")" "$files" "$pages"
pdfs=()
for ((file = 1; file <= files; ++file)); do
    pdfs+=("$(windows_path "$work/in/long-$file.pdf")")
done

run "$bin/window_batch.exe" --started "$(windows_path "$work/started")" \
    "$(windows_path "$work/report")" "$(windows_path "$work/out")" "${pdfs[@]}" \
    >"$work/console" 2>/dev/null &
pid=$!
while [[ ! -e "$work/started" ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the window program ended before its batch"; exit 1; }
    sleep 0.05
done
run "$bin/window_hang_probe.exe" Quillmere --poke --interval "$interval" >"$work/probe" ||
    { cat "$work/probe"; echo "FAIL: the window could not be probed"; exit 1; }
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || { echo "FAIL: the window program ended with $status"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

summary=$(tr -d '\r' <"$work/probe" | grep '^probes: ')
echo "$summary"
read -r answered unanswered hung longest < <(sed -E \
    's/^probes: ([0-9]+) answered, ([0-9]+) unanswered, ([0-9]+) hung, longest answer ([0-9.]+) ms.*/\1 \2 \3 \4/' \
    <<<"$summary")
if [[ $answered -lt 3 ]]; then
    fail "the window answered $answered probe(s) while its batch ran (too short a batch, or a window that does not answer while it converts)"
fi
[[ $unanswered -le 1 ]] || fail "$unanswered probes went unanswered"
[[ $hung -eq 0 ]] || fail "IsHungAppWindow found the window hung $hung time(s)"

expected=$(printf '%s\n' \
    "files: Select PDF Files | PDF files (*.pdf)" \
    "directory: Select Directory to Save the Word Files" \
    "information: Done | PDF to Word conversion completed." \
    "window: shown")
if [[ "$(tr -d '\r' <"$work/report")" != "$expected" ]]; then
    fail "the window did other than its batch; its dialogs and state:"
    cat "$work/report"
fi
documents=$(find "$work/out" -name '*.docx' | wc -l)
[[ $documents -eq $files ]] || fail "$documents documents of $files"
lines=$(tr -d '\r' <"$work/console" | grep -c '^Converted .* to .*\.docx$' || true)
[[ $lines -eq $files ]] || fail "$lines console lines of $files"

[[ $failed -eq 0 ]] || exit 1
echo "PASS: the window answered $answered probes while it converted $files files of $pages pages, the longest after $longest ms, was never hung, and acted on none of its input"
