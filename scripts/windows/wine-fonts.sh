#!/usr/bin/env bash
# Gives a Wine prefix the core fonts that every Windows installation has and that poppler
# looks for by file name in the Windows fonts folder to draw a PDF's standard fonts
# (Helvetica as arial.ttf, Times as times.ttf, Courier as cour.ttf): Debian's Liberation
# fonts, which have the same metrics. Wine's own prefix holds none of them, and pages that
# the tests draw to make scanned fixtures would come out blank.
#
#   scripts/windows/wine-fonts.sh WINEPREFIX
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages fonts-liberation

fonts="$1/drive_c/windows/Fonts"
mkdir -p "$fonts"
liberation=/usr/share/fonts/truetype/liberation
while read -r windows_name debian_name; do
    cp "$liberation/$debian_name.ttf" "$fonts/$windows_name.ttf"
done <<'NAMES'
arial LiberationSans-Regular
arialbd LiberationSans-Bold
ariali LiberationSans-Italic
arialbi LiberationSans-BoldItalic
times LiberationSerif-Regular
timesbd LiberationSerif-Bold
timesi LiberationSerif-Italic
timesbi LiberationSerif-BoldItalic
cour LiberationMono-Regular
courbd LiberationMono-Bold
couri LiberationMono-Italic
courbi LiberationMono-BoldItalic
NAMES
