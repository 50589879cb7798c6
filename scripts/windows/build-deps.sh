#!/usr/bin/env bash
# Cross-builds Quillmere's dependencies for 64-bit Windows from Debian 12's own source
# packages, at the versions the Linux build uses, with MinGW-w64:
#
#   scripts/windows/build-deps.sh          # prints the prefix that holds them
#
# zlib, libpng, FreeType, libjpeg-turbo, OpenJPEG, Little CMS, poppler's core (with the
# changes in engine/, as on Linux), libzip, utf8proc, Leptonica, Tesseract, libxml2 and
# GoogleTest go as DLLs (GoogleTest as static libraries) into one prefix in the cache,
# under a key made of the source versions, of the engine's changes and of this script, so
# that a second run builds nothing. Qt has a script of its own
# (build-qt.sh). Compiler output goes to a log beside the prefix; the console gets one
# line a package.
set -euo pipefail
source "$(dirname "$0")/common.sh"

install_packages g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64 \
                 cmake ninja-build pkg-config dpkg-dev patch autoconf automake libtool make \
                 wine wine64 ca-certificates
enable_source_packages

# binary package of the Linux build (its source package is built) : recipe
packages=(
    zlib1g-dev:zlib
    libpng-dev:libpng
    libfreetype-dev:freetype
    libjpeg62-turbo-dev:libjpeg
    libopenjp2-7-dev:openjpeg
    liblcms2-dev:lcms2
    libzip-dev:libzip
    libutf8proc-dev:utf8proc
    libpoppler-private-dev:poppler
    libleptonica-dev:leptonica
    libtesseract-dev:tesseract
    libxml2-dev:libxml2
    googletest:googletest
)

versions=()
for entry in "${packages[@]}"; do
    versions+=("${entry%%:*}=$(candidate_version "${entry%%:*}")")
done
# The changes to the PDF engine that the Linux build carries too (scripts/build-engine.sh).
engine_patches=("$project_dir"/engine/*.patch)
key=$(cache_key "$0" "$toolchain_file" "$($mingw_triplet-g++-posix --version | head -1)" \
      "${engine_patches[@]}" "${versions[@]}")
prefix="$windows_cache/deps-$key"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

work="$windows_cache/work-deps-$key"
log="$windows_cache/deps-$key.log"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
: >"$log"
started=$SECONDS

cmake_package() {
    local source="$1"
    shift
    local build="$work/build-$(basename "$source")"
    # Some packages name a dependency by its bare library name (-lopenjp2): the prefix's
    # lib folder is searched for those.
    cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DQUILLMERE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=ON -DCMAKE_POLICY_DEFAULT_CMP0074=NEW \
        -DCMAKE_SHARED_LINKER_FLAGS="-L$prefix/lib" -DCMAKE_EXE_LINKER_FLAGS="-L$prefix/lib" \
        "$@" &&
        cmake --build "$build" -j "$build_jobs" &&
        cmake --install "$build"
}

autotools_package() {
    local source="$1"
    shift
    (cd "$source" &&
     PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
     CC=$mingw_triplet-gcc-posix CXX=$mingw_triplet-g++-posix \
     CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
     ./configure --host=$mingw_triplet --prefix="$prefix" --enable-shared --disable-static "$@" &&
     make -j "$build_jobs" && make install)
}

build_zlib() {
    # Debian's source leaves out win32/, whose version resource zlib's MinGW build
    # compiles: a small one stands in.
    local version
    version=$(awk '/#define ZLIB_VERSION/ { gsub(/"/, "", $3); print $3 }' "$1/zlib.h")
    mkdir -p "$1/win32"
    [[ -f "$1/win32/zlib1.rc" ]] ||
        printf '%s\n' '#include <winver.h>' '1 VERSIONINFO' 'FILETYPE VFT_DLL' 'BEGIN' \
            '  BLOCK "StringFileInfo"' '  BEGIN' '    BLOCK "040904E4"' '    BEGIN' \
            '      VALUE "FileDescription", "zlib data compression library"' \
            "      VALUE \"FileVersion\", \"$version\"" '    END' '  END' 'END' \
            >"$1/win32/zlib1.rc"
    cmake_package "$1" -DINSTALL_PKGCONFIG_DIR="$prefix/lib/pkgconfig"
}
build_libpng() { cmake_package "$1" -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF; }
build_freetype() {
    local source="$1"
    [[ -f "$source/CMakeLists.txt" ]] || source=$(dirname "$(find "$1" -maxdepth 2 -name CMakeLists.txt -path '*freetype*' | head -1)")
    cmake_package "$source" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
}
build_libjpeg() {
    cmake_package "$1" -DWITH_SIMD=OFF -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_INSTALL_DOCDIR="$work/unused-doc" -DCMAKE_INSTALL_MANDIR="$work/unused-man"
}
build_openjpeg() { cmake_package "$1" -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF; }
build_lcms2() { autotools_package "$1" --without-jpeg --without-tiff; }
build_libzip() {
    cmake_package "$1" -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF \
        -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}
build_utf8proc() {
    cmake_package "$1" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF || return 1
    if [[ ! -f "$prefix/lib/pkgconfig/libutf8proc.pc" ]]; then
        local version
        version=$(sed -n 's/^#define UTF8PROC_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)/\2/p' "$1/utf8proc.h" | paste -sd.)
        printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
            'Name: libutf8proc' 'Description: UTF-8 processing' "Version: $version" \
            'Libs: -L${libdir} -lutf8proc' 'Cflags: -I${includedir}' \
            >"$prefix/lib/pkgconfig/libutf8proc.pc"
    fi
}
build_poppler() {
    local patch
    for patch in "${engine_patches[@]}"; do
        patch -d "$1" -p1 --forward <"$patch" || return 1
    done
    cmake_package "$1" -DENABLE_UNSTABLE_API_ABI_HEADERS=ON -DENABLE_UTILS=OFF \
        -DENABLE_CPP=OFF -DENABLE_GLIB=OFF -DENABLE_GOBJECT_INTROSPECTION=OFF \
        -DENABLE_QT5=OFF -DENABLE_QT6=OFF -DENABLE_BOOST=OFF -DENABLE_NSS3=OFF \
        -DENABLE_GPGME=OFF -DENABLE_LIBCURL=OFF -DENABLE_LIBTIFF=OFF -DWITH_Cairo=OFF \
        -DENABLE_LIBOPENJPEG=openjpeg2 -DENABLE_DCTDECODER=libjpeg -DENABLE_LCMS=ON \
        -DBUILD_GTK_TESTS=OFF -DBUILD_QT5_TESTS=OFF -DBUILD_QT6_TESTS=OFF \
        -DBUILD_CPP_TESTS=OFF -DBUILD_MANUAL_TESTS=OFF -DRUN_GPERF_IF_PRESENT=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_Fontconfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_GLIB=ON
}
build_leptonica() {
    cmake_package "$1" -DSW_BUILD=OFF -DBUILD_PROG=OFF -DENABLE_GIF=OFF -DENABLE_TIFF=OFF \
        -DENABLE_WEBP=OFF -DENABLE_OPENJPEG=OFF -DENABLE_PNG=ON -DENABLE_JPEG=ON -DENABLE_ZLIB=ON
}
build_tesseract() {
    # The Windows socket library is named in the case Windows ignores and Linux does not.
    sed -i 's/\bWs2_32\b/ws2_32/g' "$1/CMakeLists.txt"
    cmake_package "$1" -DBUILD_TRAINING_TOOLS=OFF -DBUILD_TESTS=OFF -DDISABLE_ARCHIVE=ON \
        -DDISABLE_CURL=ON -DGRAPHICS_DISABLED=ON -DOPENMP_BUILD=OFF -DENABLE_LTO=OFF \
        -DSW_BUILD=OFF -DDISABLE_TIFF=ON -DLeptonica_DIR="$prefix/lib/cmake/leptonica" \
        -DCMAKE_DISABLE_FIND_PACKAGE_OpenMP=ON
}
build_libxml2() {
    cmake_package "$1" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF \
        -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF
}
build_googletest() { cmake_package "$1" -DBUILD_SHARED_LIBS=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON; }

echo "Cross-building the Windows dependencies into $prefix (log: $log)" >&2
for entry in "${packages[@]}"; do
    binary="${entry%%:*}"
    recipe="${entry##*:}"
    step_started=$SECONDS
    source=$(fetch_source "$binary" "$work/src-$recipe")
    if ! "build_$recipe" "$source" >>"$log" 2>&1; then
        echo "Building $recipe for Windows failed; the end of its log:" >&2
        tail -40 "$log" >&2
        exit 1
    fi
    # What the installer ships beside the programs: each package's licence terms.
    mkdir -p "$prefix/share/licenses/$recipe"
    cp "$source/debian/copyright" "$prefix/share/licenses/$recipe/copyright"
    printf '  %-12s %-28s %4d s\n' "$recipe" "$(basename "$source")" $((SECONDS - step_started)) >&2
done

# The MinGW runtime the DLLs and programs need, beside them, with its licence terms.
for dll in "/usr/lib/gcc/$mingw_triplet/$(basename "$(ls -d /usr/lib/gcc/$mingw_triplet/*-posix | tail -1)")"/{libstdc++-6.dll,libgcc_s_seh-1.dll} \
           "/usr/$mingw_triplet/lib/libwinpthread-1.dll"; do
    cp "$dll" "$prefix/bin/"
done
for package in gcc-mingw-w64-base mingw-w64-common; do
    mkdir -p "$prefix/share/licenses/$package"
    cp "/usr/share/doc/$package/copyright" "$prefix/share/licenses/$package/copyright"
done
cat "$work"/src-*.version >"$prefix/versions.txt"
rm -rf "$work"
touch "$prefix/.complete"
prune_cache deps "$key"
echo "The Windows dependencies took $((SECONDS - started)) s" >&2
echo "$prefix"
