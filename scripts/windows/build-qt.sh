#!/usr/bin/env bash
# Cross-builds Qt's base (Core, Gui, Widgets, Test; the windows and offscreen platform
# plugins and the Windows styles) for 64-bit Windows from Debian 12's qt6-base source
# package, against Debian's own Qt as the host tools (moc, rcc, uic):
#
#   scripts/windows/build-qt.sh              # prints the prefix that holds it
#   scripts/windows/build-qt.sh --if-cached  # the same if it is built already, else nothing
#
# It is the longest part of the Windows build (about 1,100 steps), so everything the
# program does not use is left out, Qt's bundled copies of zlib, libpng, FreeType,
# HarfBuzz and PCRE2 are used, and the result is cached like the other dependencies, under
# a key of its own.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if_cached=no
[[ "${1:-}" == "--if-cached" ]] && if_cached=yes

install_packages g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64 \
                 cmake ninja-build pkg-config dpkg-dev qt6-base-dev qt6-base-dev-tools
enable_source_packages

version="$(candidate_version qt6-base-dev)"
host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
if [[ "$version" != "$host_version" ]]; then
    echo "The host Qt ($host_version) is not the version to build ($version): upgrade qt6-base-dev" >&2
    exit 1
fi
key=$(cache_key "$0" "$toolchain_file" "$($mingw_triplet-g++-posix --version | head -1)" \
      "qt6-base-dev=$version")
prefix="$windows_cache/qt-$key"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi
[[ "$if_cached" == no ]] || exit 0

work="$windows_cache/work-qt-$key"
log="$windows_cache/qt-$key.log"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
started=$SECONDS
echo "Cross-building Qt for Windows into $prefix (log: $log)" >&2
source=$(fetch_source qt6-base-dev "$work/src")

# Off: the modules the program never uses, the system copies of libraries (Qt's bundled
# ones need no cross build), tablet input (the +dfsg source has no wintab.h) and the
# Direct2D plugin that compiles the same tablet code. Without Direct2D this version builds
# no DirectWrite font database into Gui, yet the windows plugin asks for one: DirectWrite
# goes too, and text is drawn through GDI and FreeType. OpenGL stays on: the windows plugin
# does not compile without it in this version.
features_off=(network sql dbus vulkan printsupport concurrent xml zstd icu glib
              system_zlib system_pcre2 system_freetype system_harfbuzz system_png
              system_jpeg system_doubleconversion system_libb2 jpeg gif
              tabletevent direct2d directwrite directwrite3 sessionmanager
              accessibility_atspi_bridge androiddeployqt macdeployqt windeployqt)
options=()
for feature in "${features_off[@]}"; do
    options+=("-DFEATURE_$feature=OFF")
done

if ! { cmake -S "$source" -B "$work/build" -G Ninja \
           -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_INSTALL_PREFIX="$prefix" \
           -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
           -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
           -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
           -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DQT_GENERATE_SBOM=OFF \
           -DINPUT_opengl=dynamic "${options[@]}" &&
       cmake --build "$work/build" -j "$build_jobs" &&
       cmake --install "$work/build"; } >"$log" 2>&1; then
    echo "Building Qt for Windows failed; the end of its log:" >&2
    tail -40 "$log" >&2
    exit 1
fi
cp "$work/src.version" "$prefix/versions.txt"
mkdir -p "$prefix/share/licenses/qt6-base"
cp "$source/debian/copyright" "$prefix/share/licenses/qt6-base/copyright"
rm -rf "$work"
touch "$prefix/.complete"
prune_cache qt "$key"
echo "Qt for Windows took $((SECONDS - started)) s" >&2
echo "$prefix"
