#!/usr/bin/env bash
# Installs the Debian 12 packages that the build needs (with --tests, also the test suite's;
# with --bench, the benchmarks'), and only those that are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libpoppler-private-dev libzip-dev qt6-base-dev)
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(libbenchmark-dev poppler-utils mupdf-tools time python3 googletest libgtest-dev
               libxml2-dev)
fi
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(googletest libgtest-dev libxml2-dev libxml2-utils qpdf libreoffice-writer-nogui
               fonts-dejavu-core xvfb xauth x11-utils zlib1g-dev
               desktop-file-utils appstream lintian unzip dpkg-dev groff-base librsvg2-bin)
fi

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
