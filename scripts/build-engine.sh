#!/usr/bin/env bash
# Builds the PDF engine the reader is linked with: poppler's core from Debian 12's own
# source package, at the version the machine installs, with the changes in engine/, as a
# static library.
#
#   scripts/build-engine.sh          # prints the prefix that holds it
#
# The build is kept in the cache under a key made of the source version, the changes, the
# compiler and this script, so that a second run builds nothing. The build flags are
# Debian's own (dpkg-buildflags), as its poppler is built, less the debugging information;
# the encoding data is read from where Debian's poppler reads it. Compiler output goes to a
# log beside the prefix.
set -euo pipefail
scripts_dir="$(cd "$(dirname "$0")" && pwd)"
project_dir="$(cd "$scripts_dir/.." && pwd)"
# shellcheck source=source-packages.sh
source "$scripts_dir/source-packages.sh"

install_packages cmake ninja-build g++ pkg-config dpkg-dev patch ca-certificates \
                 libfreetype-dev libfontconfig-dev libjpeg-dev libpng-dev libopenjp2-7-dev \
                 liblcms2-dev zlib1g-dev
enable_source_packages

patches=("$project_dir"/engine/*.patch)
cache="${QUILLMERE_ENGINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere-engine}"
key=$(cache_key "$0" "${patches[@]}" "$(g++ --version | head -1)" \
      "libpoppler-private-dev=$(candidate_version libpoppler-private-dev)")
prefix="$cache/poppler-$key"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

work="$cache/work-poppler-$key"
log="$cache/poppler-$key.log"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
: >"$log"
started=$SECONDS
echo "Building the PDF engine into $prefix (log: $log)" >&2

source=$(fetch_source libpoppler-private-dev "$work/src")
for patch in "${patches[@]}"; do
    patch -d "$source" -p1 --forward <"$patch" >>"$log" 2>&1 ||
        { echo "$(basename "$patch") does not apply to $(basename "$source")" >&2; exit 1; }
done

flags() { dpkg-buildflags --get "$1" | sed 's/\(^\| \)-g\( \|$\)/ /'; }
if ! { cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$prefix" -DPOPPLER_DATADIR=/usr/share/poppler \
           -DCMAKE_C_FLAGS_RELEASE="$(flags CFLAGS) $(flags CPPFLAGS)" \
           -DCMAKE_CXX_FLAGS_RELEASE="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
           -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
           -DENABLE_UNSTABLE_API_ABI_HEADERS=ON -DENABLE_UTILS=OFF -DENABLE_CPP=OFF \
           -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF -DENABLE_QT5=OFF \
           -DENABLE_QT6=OFF -DENABLE_BOOST=OFF -DWITH_NSS3=OFF -DENABLE_GPGME=OFF \
           -DENABLE_LIBCURL=OFF -DENABLE_LIBTIFF=OFF -DWITH_Cairo=OFF \
           -DENABLE_LIBOPENJPEG=openjpeg2 -DENABLE_DCTDECODER=libjpeg -DENABLE_CMS=lcms2 \
           -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF \
           -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF -DRUN_GPERF_IF_PRESENT=OFF &&
       cmake --build "$work/build" -j "${QUILLMERE_BUILD_JOBS:-$(nproc)}" &&
       cmake --install "$work/build"; } >>"$log" 2>&1; then
    echo "Building the PDF engine failed; the end of its log:" >&2
    tail -40 "$log" >&2
    exit 1
fi
cp "$work/src.version" "$prefix/version.txt"
rm -rf "$work"
touch "$prefix/.complete"
# Builds for other versions or earlier changes are not needed again.
prune_cached_builds "$cache" poppler "$key"
echo "The PDF engine took $((SECONDS - started)) s" >&2
echo "$prefix"
