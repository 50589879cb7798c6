#!/usr/bin/env bash
# Runs the Windows installer under Wine as a user would, silently, and checks what it leaves:
#
#   scripts/windows/check-installer.sh [SETUP.exe]
#
# 1. `setup.exe /S /AddToPath` installs into %LOCALAPPDATA%\Programs\Quillmere with a
#    Start-menu entry and the programs' folder on the user's PATH;
# 2. the installed quillmere-convert.exe, started with nothing but Windows' own folders on
#    the search path, converts a text PDF and, with --ocr, a scanned one;
# 3. while the installed reader program runs, installing over it and uninstalling it both
#    stop with exit code 2 and a message, changing nothing;
# 4. while an installed file is held open by another program, the uninstaller removes what
#    it can, keeps its registration and itself and exits with 3; run again, it removes all;
# 5. the user's PATH survives an installation and its removal entry for entry, whatever it
#    was: no value, an empty one, 24, 1,000, 1,030 and 4,000 characters, 60 entries, a
#    REG_SZ with quotes and empty entries, one naming the folder already (left there). After
#    the installation it is the value before, a semicolon and the folder, of the same kind;
#    after the removal it is the value before, byte for byte. A PATH that is no string is
#    left alone, and the installer says so and exits with 3;
# 6. after the last removal the prefix holds what it held before the first installation:
#    every file and folder (NSIS's copy of the uninstaller in %TEMP% included, removed by
#    the plain `uninstall.exe /S` too) and every registry key and value but Wine's own
#    volatile ones; and no menu entry reached the host (Wine's menu builder is off, and the
#    folders it would write to are the check's own, which stay empty).
# Uses the Wine prefix in WINEPREFIX (default build-windows/wine).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"
install_packages imagemagick fonts-dejavu-core python3 unzip g++-mingw-w64-x86-64-posix

setup="${1:-$(ls build-windows/quillmere-*-win64-setup.exe | head -1)}"
# The same program the installer runs, to wait for a program to be seen running.
support=build-windows/project/bin/quillmere-setup-support.exe
export WINEPREFIX="${WINEPREFIX:-$project_dir/build-windows/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
work=$(realpath -m build-windows/installer-check)
rm -rf "$work"
mkdir -p "$work/host-data" "$work/host-config"
export XDG_DATA_HOME="$work/host-data" XDG_CONFIG_HOME="$work/host-config"
registry_values() { python3 scripts/windows/registry_values.py "$@"; }
# The writers that keep the held programs waiting; ending them ends those programs.
writers=()
trap 'kill "${writers[@]}" 2>/dev/null || true' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR
# Wine on a busy machine now and then fails to start a program (see docs/windows.md): what only
# reads is tried again, up to three times.
query() {
    local attempt
    for attempt in 1 2 3; do
        wine "$@" && return 0
        [[ $attempt == 3 ]] || sleep 0.2
    done
    return 1
}
# A Windows path as the Linux file system sees it, through the prefix's drive letters.
unix_path() { query winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows() { echo "Z:$(realpath "$1" | tr / '\\')"; }
environment_key='HKEY_CURRENT_USER\Environment'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
export_key() {
    query reg export "$1" "$(windows "$(dirname "$2")")\\$(basename "$2")" /y >/dev/null 2>&1 ||
        fail "$1 cannot be exported"
}
# The user's PATH as "KIND HEX", or "absent".
path_value() {
    export_key HKCU\\Environment "$work/environment.reg"
    registry_values value "$work/environment.reg" "$environment_key" Path
}
set_path() {  # KIND [TEXT]
    registry_values write "$work/set.reg" "$environment_key" Path "$@"
    query reg import "$(windows "$work/set.reg")" >/dev/null 2>&1 || fail "the PATH cannot be set"
}
# What the prefix holds: its files and folders, and its registry but for what Wine itself
# changes meanwhile (its volatile settings, network cards, the 32-bit view that a 64-bit
# installer does not write to).
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . \( -type f -printf '%P %s\n' \) -o \( -type d -printf '%P/\n' \) | sort)
    export_key HKCU "$work/hkcu.reg"
    export_key 'HKLM\Software' "$work/hklm.reg"
    registry_values keys "$work/hkcu.reg" \
        --except 'HKEY_CURRENT_USER\Software\Wine\Temporary System Parameters'
    registry_values keys "$work/hklm.reg" --except 'HKEY_LOCAL_MACHINE\Software\Wow6432Node' \
        --except 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\NetworkCards'
}
registered() { query reg query "$uninstall_key" >/dev/null 2>&1; }
# The installed files with their sizes and times: what "changed nothing" compares.
installed_state() { (cd "$install_unix" && find . -printf '%P %s %T@\n' | sort); query reg query "$uninstall_key" 2>/dev/null; }
wait_until_gone() {
    for _ in $(seq 120); do
        [[ -e "$1" ]] || return 0
        sleep 0.5
    done
    fail "left behind: $(find "$1" | head -5)"
}
install() {  # expected exit code
    local status=0
    wine "$setup" /S /AddToPath 2>"$work/stderr" || status=$?
    [[ $status == "$1" ]] || fail "the installer exited with $status, not $1: $(cat "$work/stderr")"
}
# The uninstaller as Settings and silent deployments run it (its QuietUninstallString): from
# its own folder, with _?=, so that its exit code is seen; it removes its own file and its
# folders once it has ended.
uninstall() {  # expected exit code
    local command status=0
    command=$(query reg query "$uninstall_key" /v QuietUninstallString | tr -d '\r' |
              sed -n 's/.*QuietUninstallString *REG_SZ *//p') || fail "no QuietUninstallString"
    [[ "$command" =~ ^\"([^\"]+)\"\ /S\ (_\?=.+)$ ]] || fail "unexpected QuietUninstallString: $command"
    wine "${BASH_REMATCH[1]}" /S "${BASH_REMATCH[2]}" 2>"$work/stderr" || status=$?
    [[ $status == "$1" ]] || fail "the uninstaller exited with $status, not $1: $(cat "$work/stderr")"
    if [[ $1 == 0 ]]; then
        wait_until_gone "$install_unix"
    fi
}

local_app_data=$(query cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
install_dir="$local_app_data\\Programs\\Quillmere"
install_unix=$(unix_path "$install_dir")
start_menu=$(unix_path "$(query cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
[[ ! -e "$install_unix" ]] || fail "Quillmere is installed already in $install_unix"
snapshot >"$work/before.txt"
path_before=$(path_value)

echo "Installing $(basename "$setup") silently"
install 0
[[ -x "$install_unix/bin/quillmere-convert.exe" ]] || fail "no quillmere-convert.exe in $install_unix/bin"
for file in bin/quillmere.exe bin/quillmere-reader.exe bin/platforms/qwindows.dll \
            bin/tessdata/eng.traineddata share/poppler/cMap/Adobe-Japan1/90ms-RKSJ-H \
            share/poppler/cidToUnicode/Adobe-GB1 licenses/poppler-data/copyright LICENSE.txt \
            uninstall.exe; do
    [[ -f "$install_unix/$file" ]] || fail "$file is not installed"
done
[[ ! -e "$install_unix/bin/quillmere-setup-support.exe" ]] || fail "the setup's own program is installed"
[[ -f "$start_menu/Quillmere.lnk" ]] || fail "no Start-menu entry"
[[ "$(path_value)" == "$(registry_values with-entry "$path_before" "$install_dir\\bin")" ]] ||
    fail "the programs' folder is not on PATH"
echo "Installed $(find "$install_unix" -type f | wc -l) files in $install_dir"

# The installed converter on a text PDF and on a scanned one, with no DLL folders of the
# build on the search path: what it needs is beside it, or Windows' own.
python3 bench/make_page_pdfs.py 1 "$work" >/dev/null
text_pdf=$(ls "$work"/*.pdf | head -1)
convert -size 2550x600 xc:white -font DejaVu-Sans -pointsize 110 -fill black \
    -annotate +150+330 'Quillmere reads scanned pages' -colorspace Gray -depth 8 "$work/scan.pgm"
python3 bench/pictures_to_pdf.py 300 "$work/scan.pdf" "$work/scan.pgm"
mkdir -p "$work/out"
output=$(env -u WINEPATH wine "$install_dir\\bin\\quillmere-convert.exe" --ocr \
         -o "$(windows "$work/out")" "$(windows "$text_pdf")" "$(windows "$work/scan.pdf")" 2>&1) ||
    fail "the installed converter failed: $output"
echo "$output"
scan_text=$(unzip -p "$work/out/scan.docx" word/document.xml | sed 's/<[^>]*>/ /g')
[[ "$scan_text" == *"scanned pages"* ]] || fail "the scanned page was not recognised: $scan_text"

echo "Installing over it and uninstalling it while its reader program runs"
# Its input is a pipe that only `sleep` writes to, so that no Wine process started
# meanwhile (explorer.exe, for one) keeps it open: the reader ends once `sleep` is ended.
mkfifo "$work/reader-input"
sleep 600 >"$work/reader-input" &
reader_input=$!
writers+=("$reader_input")
env -u WINEPATH wine "$install_dir\\bin\\quillmere-reader.exe" --memory-limit 1000000000 --serve \
    <"$work/reader-input" >/dev/null 2>&1 &
reader=$!
# Until it is seen running (exit code 1).
for _ in $(seq 120); do
    status=0
    wine "$support" running "$install_dir\\bin\\quillmere-reader.exe" >/dev/null 2>&1 || status=$?
    [[ $status == 1 ]] && break
    sleep 0.5
done
installed_state >"$work/state-before.txt"
install 2
grep -q 'quillmere-reader.exe' "$work/stderr" || fail "the installer did not say what runs: $(cat "$work/stderr")"
uninstall 2
grep -q 'quillmere-reader.exe' "$work/stderr" || fail "the uninstaller did not say what runs: $(cat "$work/stderr")"
installed_state >"$work/state-after.txt"
diff "$work/state-before.txt" "$work/state-after.txt" >&2 || fail "something was changed while the reader ran"
kill "$reader_input"
wait "$reader" || true

echo "Uninstalling while an installed file is held open"
cat >"$work/hold-file.cpp" <<'SOURCE'
// Holds a file open, shared for reading only, so that it can be neither written nor
// deleted, until its standard input ends.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("not held: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return 0;
}
SOURCE
"$mingw_triplet-g++-posix" -municode -static -o "$work/hold-file.exe" "$work/hold-file.cpp"
mkfifo "$work/holder-input"
sleep 600 >"$work/holder-input" &
holder_input=$!
writers+=("$holder_input")
wine "$(windows "$work/hold-file.exe")" "$install_dir\\LICENSE.txt" <"$work/holder-input" \
    >"$work/holder-output" 2>&1 &
holder=$!
for _ in $(seq 120); do
    [[ -s "$work/holder-output" ]] && break
    sleep 0.5
done
grep -q '^held' "$work/holder-output" || fail "the file could not be held: $(cat "$work/holder-output")"
uninstall 3
grep -q 'LICENSE.txt' "$work/stderr" || fail "the uninstaller did not say what is in use: $(cat "$work/stderr")"
registered || fail "the registration was removed while LICENSE.txt is left"
[[ -f "$install_unix/uninstall.exe" ]] || fail "the uninstaller was removed while LICENSE.txt is left"
kill "$holder_input"
wait "$holder" || true
uninstall 0
[[ ! -e "$start_menu/Quillmere.lnk" ]] || fail "the Start-menu entry is left"
! registered || fail "the uninstall registration is left"
[[ "$(path_value)" == "$path_before" ]] || fail "the PATH is not as it was"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || fail "the prefix is not as it was before the installation"

# The user's PATH, installed over and removed again: NAME KIND TEXT.
entries60=$(for i in $(seq 60); do printf '%%USERPROFILE%%\\tools\\t%d;' "$i"; done)
long=$(for i in $(seq 400); do printf 'C:\\Program Files\\Tool %d\\bin;' "$i"; done)
path_cases=(
    "no-value|absent|"
    "empty|expand|"
    "24-characters|expand|C:\\Tools;D:\\Bin;E:\\More"
    "1000-characters|expand|${long:0:1000}"
    "1030-characters|expand|${long:0:1030}"
    "4000-characters|expand|${long:0:4000}"
    "60-entries|expand|${entries60%;}"
    "reg-sz|string|;C:\\a;;\"C:\\with;semicolon\";D:\\b;"
)
for case in "${path_cases[@]}"; do
    IFS='|' read -r name kind text <<<"$case"
    set_path "$kind" "$text"
    before=$(path_value)
    install 0
    [[ "$(path_value)" == "$(registry_values with-entry "$before" "$install_dir\\bin")" ]] ||
        fail "PATH $name: after the installation it is not the value before and the folder"
    uninstall 0
    [[ "$(path_value)" == "$before" ]] || fail "PATH $name: not as it was after the removal"
    echo "PATH $name: kept, the folder added and taken out again"
done

# The folder on the PATH already, as the user put it: it stays there.
set_path expand "C:\\Tools;$(tr '[:lower:]' '[:upper:]' <<<"$install_dir")\\bin\\"
before=$(path_value)
install 0
[[ "$(path_value)" == "$before" ]] || fail "PATH naming the folder already: changed by the installation"
uninstall 0
[[ "$(path_value)" == "$before" ]] || fail "PATH naming the folder already: changed by the removal"
echo "PATH naming the folder already: left as it was"

# A PATH that is no string: left alone, and said so.
set_path binary 0102
before=$(path_value)
install 3
grep -q 'not put on the PATH' "$work/stderr" || fail "the installer did not say the PATH was left: $(cat "$work/stderr")"
[[ "$(path_value)" == "$before" ]] || fail "a PATH that is no string was changed"
uninstall 0
[[ "$(path_value)" == "$before" ]] || fail "a PATH that is no string was changed by the removal"
echo "PATH that is no string: left as it was, the installer said so"

# Started without _?=, the uninstaller runs from NSIS's copy in %TEMP%: that goes too.
set_path "${path_before%% *}" "$(python3 -c 'import sys; v = sys.argv[1].split(" "); print(bytes.fromhex(v[1]).decode("utf-16-le").rstrip("\0") if len(v) > 1 else "")' "$path_before")"
install 0
wine "$install_dir\\uninstall.exe" /S
wait_until_gone "$install_unix"
temp=$(unix_path "$(query cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
for _ in $(seq 120); do
    [[ -z "$(find "$temp" -maxdepth 1 -name '~nsu*' -print -quit)" ]] && break
    sleep 0.5
done
[[ "$(path_value)" == "$path_before" ]] || fail "the PATH is not as it was"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || fail "the prefix is not as it was before the installations"
[[ -z "$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -mindepth 1 -print -quit)" ]] ||
    fail "Wine made menu entries for the host: $(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -mindepth 1 | head -5)"
echo "PASS: installed, converted, refused while in use, uninstalled without a trace"
