#!/usr/bin/env bash
# Builds Quillmere for 64-bit Windows with its tests (scripts/windows/build.sh) and runs
# them under Wine, then checks what only the whole programs show:
#
#   scripts/windows/test.sh [--window-if-cached] [CTEST ARGUMENT]...
#
#   1. the test suite, cross-built, under Wine (headless; the window's tests on Qt's
#      offscreen platform);
#   2. the same document text on both systems: the corpus of bench/realistic/ and the
#      extraction cases converted by quillmere-convert.exe and by the Linux build;
#   3. the installer, run silently, its quillmere-convert.exe converting a PDF, neither it
#      nor its uninstaller changing anything while a program of it runs, the user's PATH
#      kept whole, and its uninstaller leaving nothing behind (check-installer.sh);
#   4. the window started under Wine on a virtual X display, and answering the system all
#      through a batch (window-alive.sh);
#   5. no settings of the programs in the Wine prefix's registry.
#
# --window-if-cached builds and tests the window only when Qt is in the cache already
# (CI on a cold cache, where Qt's first build does not fit); without it Qt is built when
# missing. Wine runs in a private prefix, build-windows/wine, with one server for the run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"

window=yes
if [[ "${1:-}" == "--window-if-cached" ]]; then
    shift
    [[ -n "$(scripts/windows/build-qt.sh --if-cached)" ]] || window=no
fi
install_packages xvfb xauth x11-utils imagemagick poppler-utils python3 unzip

started=$SECONDS
if [[ "$window" == yes ]]; then
    scripts/windows/build.sh --tests
else
    echo "Qt for Windows is not in the cache: the window and its tests are left out" >&2
    scripts/windows/build.sh --tests --without-window
fi
build_time=$((SECONDS - started))

export WINEPREFIX="$project_dir/build-windows/wine"
export WINEDEBUG=-all
# No prompts for Wine's Mono or Gecko, and no menu entries on this machine for what the
# installer's check puts in the Start menu (Wine's menu builder off).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# One Wine server for the whole run; without it each program start pays for one, and a
# test run can stall waiting for servers that come and go.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p >/dev/null 2>&1 || true  # goes to the background; fails when one runs already
trap 'wineserver -k 2>/dev/null || true' EXIT
scripts/windows/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true
scripts/windows/wine-fonts.sh "$WINEPREFIX"

status=0
echo "== The test suite under Wine" >&2
excluded=()
while IFS=$'\t' read -r name reason; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    echo "Excluded under Wine: $name: $reason" >&2
    excluded+=("$name")
done <scripts/windows/wine-exclusions.txt
exclude_pattern="^($(IFS='|'; echo "${excluded[*]}"))\$"
# The preset windows-mingw: output on failure, 600 s at most for a test.
ctest --preset windows-mingw -j "$build_jobs" -E "$exclude_pattern" "$@" || status=1

echo "== The same text on Linux and on Windows" >&2
scripts/windows/compare-with-linux.sh || status=1

if [[ "$window" == yes ]]; then
    echo "== The installer" >&2
    scripts/windows/check-installer.sh || status=1
    echo "== The window under Wine" >&2
    scripts/windows/start-window.sh build-windows/window.png || status=1
    echo "== The window answers while it converts, under Wine" >&2
    scripts/windows/window-alive.sh || status=1
fi

echo "== No settings left in the registry" >&2
# The programs keep nothing between runs, the registry included; what the installer
# registered, its uninstaller removed.
wineserver -k 2>/dev/null || true  # the registry reaches its files when the server ends
if grep -i -n 'quillmere\|QtProject\|Trolltech' "$WINEPREFIX"/user.reg "$WINEPREFIX"/system.reg; then
    echo "FAIL: the registry holds the entries above" >&2
    status=1
fi

echo "Windows build $build_time s, all of it $((SECONDS - started)) s" >&2
exit $status
