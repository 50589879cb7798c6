#!/usr/bin/env bash
# Installs the Debian 12 packages that the build needs, and only those that are missing.
# Each option adds a set: --tests (the test suite's), --bench (the benchmarks'), --fuzz
# (clang, libFuzzer and the sanitizer runtimes, which clang only recommends, and
# llvm-symbolizer for readable reports).
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libpoppler-private-dev libutf8proc-dev libzip-dev
          qt6-base-dev libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-osd
          poppler-data)
for set in "$@"; do
    case "$set" in
        --tests)
            packages+=(googletest libgtest-dev libgmock-dev libxml2-dev libxml2-utils qpdf
                       libreoffice-writer-nogui fonts-dejavu-core xvfb xauth x11-utils zlib1g-dev
                       libx11-dev libxtst-dev desktop-file-utils appstream lintian unzip dpkg-dev
                       groff-base librsvg2-bin
                       texlive-latex-base texlive-latex-recommended texlive-fonts-recommended
                       texlive-lang-german groff ghostscript
                       chromium pango1.0-tools fonts-hosny-amiri dosfstools fusefat
                       libreoffice-calc-nogui mupdf-tools gnuplot-nox a2ps wkhtmltopdf inkscape
                       texlive-xetex texlive-lang-arabic fonts-noto-core)
            ;;
        --bench)
            packages+=(libbenchmark-dev poppler-utils mupdf-tools time python3 googletest libgmock-dev
                       libgtest-dev libxml2-dev)
            ;;
        --fuzz)
            packages+=(clang libclang-rt-14-dev llvm-14 libxml2-dev)
            ;;
        *)
            echo "usage: scripts/install-deps.sh [--tests] [--bench] [--fuzz]" >&2
            exit 2
            ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
