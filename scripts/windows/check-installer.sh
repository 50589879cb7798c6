#!/usr/bin/env bash
# Runs the Windows installer under Wine as a user would, silently, and checks what it left:
#
#   scripts/windows/check-installer.sh [SETUP.exe]
#
# 1. `setup.exe /S /AddToPath` installs into %LOCALAPPDATA%\Programs\Quillmere with a
#    Start-menu entry and the programs' folder on the user's PATH;
# 2. the installed quillmere-convert.exe, started with nothing but Windows' own folders on
#    the search path, converts a text PDF and, with --ocr, a scanned one;
# 3. the uninstaller removes every file, the folder, the Start-menu entry, the PATH entry
#    and its registration.
# Uses the Wine prefix in WINEPREFIX (default build-windows/wine).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"
install_packages imagemagick fonts-dejavu-core python3 unzip

setup="${1:-$(ls build-windows/quillmere-*-win64-setup.exe | head -1)}"
export WINEPREFIX="${WINEPREFIX:-$project_dir/build-windows/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=build-windows/installer-check
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# A Windows path as the Linux file system sees it, through the prefix's drive letters.
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
user_path_value() {
    wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
        awk '/Path/ { sub(/.*REG_(EXPAND_)?SZ[ \t]*/, ""); print }'
}

local_app_data=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
install_dir="$local_app_data\\Programs\\Quillmere"
install_unix=$(unix_path "$install_dir")
start_menu=$(unix_path "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
[[ ! -e "$install_unix" ]] || fail "Quillmere is installed already in $install_unix"

echo "Installing $(basename "$setup") silently"
wine "$setup" /S /AddToPath
[[ -x "$install_unix/bin/quillmere-convert.exe" ]] || fail "no quillmere-convert.exe in $install_unix/bin"
for file in bin/quillmere.exe bin/quillmere-reader.exe bin/platforms/qwindows.dll \
            bin/tessdata/eng.traineddata share/poppler/cMap/Adobe-Japan1/90ms-RKSJ-H \
            share/poppler/cidToUnicode/Adobe-GB1 licenses/poppler-data/copyright LICENSE.txt \
            uninstall.exe; do
    [[ -f "$install_unix/$file" ]] || fail "$file is not installed"
done
[[ -f "$start_menu/Quillmere.lnk" ]] || fail "no Start-menu entry"
[[ "$(user_path_value)" == *"$install_dir\\bin"* ]] || fail "the programs' folder is not on PATH"
echo "Installed $(find "$install_unix" -type f | wc -l) files in $install_dir"

# The installed converter on a text PDF and on a scanned one, with no DLL folders of the
# build on the search path: what it needs is beside it, or Windows' own.
python3 bench/make_page_pdfs.py 1 "$work" >/dev/null
text_pdf=$(ls "$work"/*.pdf | head -1)
convert -size 2550x600 xc:white -font DejaVu-Sans -pointsize 110 -fill black \
    -annotate +150+330 'Quillmere reads scanned pages' -colorspace Gray -depth 8 "$work/scan.pgm"
python3 bench/pictures_to_pdf.py 300 "$work/scan.pdf" "$work/scan.pgm"
mkdir -p "$work/out"
windows() { echo "Z:$(realpath "$1" | tr / '\\')"; }
output=$(env -u WINEPATH wine "$install_dir\\bin\\quillmere-convert.exe" --ocr \
         -o "$(windows "$work/out")" "$(windows "$text_pdf")" "$(windows "$work/scan.pdf")" 2>&1) ||
    fail "the installed converter failed: $output"
echo "$output"
scan_text=$(unzip -p "$work/out/scan.docx" word/document.xml | sed 's/<[^>]*>/ /g')
[[ "$scan_text" == *"scanned pages"* ]] || fail "the scanned page was not recognised: $scan_text"

echo "Uninstalling"
wine "$install_dir\\uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once: wait for it.
for _ in $(seq 120); do
    [[ -e "$install_unix" ]] || break
    sleep 0.5
done
[[ ! -e "$install_unix" ]] || fail "left behind: $(find "$install_unix" | head -5)"
[[ ! -e "$start_menu/Quillmere.lnk" ]] || fail "the Start-menu entry is left"
[[ "$(user_path_value)" != *"$install_dir"* ]] || fail "the PATH entry is left"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere' >/dev/null 2>&1; then
    fail "the uninstall registration is left"
fi
echo "PASS: installed, converted, uninstalled without a trace"
