#!/usr/bin/env bash
# Builds Quillmere for 64-bit Windows on Debian 12, with MinGW-w64, and packages it:
#
#   scripts/windows/build.sh [--tests] [--without-window]
#
# Installs what is missing, cross-builds the dependencies from Debian's source packages
# once (build-deps.sh, build-qt.sh; cached), then builds the programs in
# build-windows/project (the preset windows-mingw) and makes, in build-windows/:
#   stage/                               the installed programs and everything beside them
#   quillmere-VERSION-win64.zip          the same files, portable
#   quillmere-VERSION-win64-setup.exe    the installer (NSIS)
# --tests builds the test suite too (scripts/windows/test.sh runs it under Wine);
# --without-window leaves out the window program and Qt, whose first build is long.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$project_dir"

tests=OFF
window=ON
for option in "$@"; do
    case "$option" in
        --tests) tests=ON ;;
        --without-window) window=OFF ;;
        *) echo "usage: scripts/windows/build.sh [--tests] [--without-window]" >&2; exit 2 ;;
    esac
done

install_packages g++-mingw-w64-x86-64-posix mingw-w64 binutils-mingw-w64-x86-64 cmake \
                 ninja-build pkg-config wine wine64 nsis zip librsvg2-bin python3 \
                 tesseract-ocr-eng tesseract-ocr-osd poppler-data

started=$SECONDS
prefixes="$(scripts/windows/build-deps.sh)"
if [[ "$window" == ON ]]; then
    prefixes+=";$(scripts/windows/build-qt.sh)"
fi
echo "Dependencies ready after $((SECONDS - started)) s" >&2

build=build-windows/project
stage=build-windows/stage
# A build configured against other prefixes (the dependencies were built again) has found
# its packages there: it is configured afresh. The prefixes of the last good configuration
# are kept beside it.
fresh=()
configured="$build/quillmere-prefixes.txt"
if [[ -f "$build/CMakeCache.txt" && "$(cat "$configured" 2>/dev/null)" != "$prefixes" ]]; then
    fresh=(--fresh)
fi
# The preset windows-mingw (the toolchain file, Release) takes the prefixes from
# QUILLMERE_WINDOWS_PREFIX; under CI warnings are errors.
export QUILLMERE_WINDOWS_PREFIX="$prefixes"
cmake "${fresh[@]}" --preset windows-mingw -DQUILLMERE_BUILD_TESTS="$tests" \
    -DQUILLMERE_BUILD_GUI="$window" -DQUILLMERE_WERROR="$werror" >/dev/null
printf '%s\n' "$prefixes" >"$configured"
cmake --build --preset windows-mingw -j "$build_jobs"
echo "Programs built after $((SECONDS - started)) s" >&2

# The installed layout, and the two packages made of it.
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="quillmere-$version-win64"
rm -f "build-windows/$name.zip"
(cd "$stage" && zip -q -r -X "../$name.zip" .)

if [[ "$window" == ON ]]; then
    # The installer installs, and its uninstaller removes, exactly the staged files; it
    # carries quillmere-setup-support.exe, which is not installed, to edit the PATH and more.
    files=build-windows/installer-files.nsh
    removals=build-windows/installer-removals.nsh
    : >"$files"
    : >"$removals"
    while read -r folder; do
        relative="${folder#"$stage"}"
        echo "SetOutPath \"\$INSTDIR${relative//\//\\}\"" >>"$files"
        find "$folder" -mindepth 1 -maxdepth 1 -type f | sort |
            while read -r file; do echo "File \"$(realpath "$file")\""; done >>"$files"
    done < <(find "$stage" -type d | sort)
    while read -r file; do
        relative="${file#"$stage"}"
        echo "!insertmacro RemoveInstalledFile \"\$INSTDIR${relative//\//\\}\"" >>"$removals"
    done < <(find "$stage" -type f | sort)
    while read -r folder; do
        relative="${folder#"$stage"}"
        echo "RMDir \"\$INSTDIR${relative//\//\\}\"" >>"$removals"
    done < <(find "$stage" -mindepth 1 -type d | sort -r)
    makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
        -DOUTFILE="$(realpath build-windows)/$name-setup.exe" \
        -DICON="$(realpath "$build/src/ui/quillmere.ico")" \
        -DFILES="$(realpath "$files")" -DREMOVALS="$(realpath "$removals")" \
        -DSUPPORT="$(realpath "$build/bin/quillmere-setup-support.exe")" \
        packaging/windows/installer.nsi
fi
echo "Windows build done in $((SECONDS - started)) s:" >&2
ls -l build-windows/*.zip build-windows/*.exe >&2 2>/dev/null || true
