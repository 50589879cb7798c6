#!/usr/bin/env bash
# Checks of what `cmake --install` and `cpack -G DEB` produce.
#
#   packaging_checks.sh CHECK BUILD_DIR VERSION GUI [ENGINE]
#
# CHECK is one of install, desktop-entry, appstream, man-pages, deb. BUILD_DIR is a configured
# and built tree that includes cmake/Packaging.cmake, VERSION the project version, GUI ON when
# the window program is built, ENGINE bundled when the reader is linked with the PDF engine
# that scripts/build-engine.sh builds (system, the default, when it loads the system's). Each check stages its own install into a temporary directory
# with DESTDIR and prefix /usr, as the Debian package lays it out; nothing outside that
# directory is touched.
#
# A check whose tool is missing exits 77 (skipped), except under CI (CI=true), where it fails.
set -euo pipefail
export LC_ALL=C.UTF-8

check=$1
build_dir=$2
version=$3
gui=$4
engine=${5:-system}  # bundled: the reader holds the PDF engine; system: it loads libpoppler

app_id=example.quillmere.Quillmere

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need() {
    local tool=$1 package=$2
    command -v "$tool" >/dev/null 2>&1 && return 0
    if [[ "${CI:-}" == "true" ]]; then
        fail "$tool is missing (Debian package $package)"
    fi
    echo "SKIP: $tool is missing (Debian package $package)"
    exit 77
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-packaging.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr

stage_install() {
    DESTDIR=$root cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}

# Files every install has, then those that come with the window program.
expected_files() {
    echo usr/bin/quillmere-convert
    echo usr/libexec/quillmere/quillmere-reader
    echo usr/share/man/man1/quillmere-convert.1.gz
    echo usr/share/doc/quillmere/copyright
    echo usr/share/doc/quillmere/changelog.gz
    [[ "$engine" == bundled ]] && echo usr/share/lintian/overrides/quillmere
    if [[ "$gui" == "ON" ]]; then
        echo usr/bin/quillmere
        echo usr/share/man/man1/quillmere.1.gz
        echo usr/share/applications/quillmere.desktop
        echo usr/share/metainfo/$app_id.metainfo.xml
        echo usr/share/icons/hicolor/scalable/apps/quillmere.svg
    fi
}

# A one-page PDF whose page says "Hello" in Helvetica, with a correct cross-reference table.
write_fixture_pdf() {
    local out=$1
    local content='BT /F1 12 Tf 72 700 Td (Hello) Tj ET'
    local -a objects=(
        '<< /Type /Catalog /Pages 2 0 R >>'
        '<< /Type /Pages /Kids [3 0 R] /Count 1 >>'
        '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>'
        '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'
        "<< /Length ${#content} >>"$'\n'"stream"$'\n'"$content"$'\n'"endstream"
    )
    local pdf=$'%PDF-1.4\n'
    local -a offsets=()
    local i
    for i in "${!objects[@]}"; do
        offsets+=("${#pdf}")
        pdf+="$((i + 1)) 0 obj"$'\n'"${objects[$i]}"$'\n'"endobj"$'\n'
    done
    local xref=${#pdf}
    pdf+="xref"$'\n'"0 $((${#objects[@]} + 1))"$'\n'"0000000000 65535 f "$'\n'
    for i in "${offsets[@]}"; do
        pdf+=$(printf '%010d 00000 n ' "$i")$'\n'
    done
    pdf+="trailer"$'\n'"<< /Size $((${#objects[@]} + 1)) /Root 1 0 R >>"$'\n'
    pdf+="startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
    printf '%s' "$pdf" >"$out"
}

check_install() {
    need unzip unzip
    stage_install

    local file
    while read -r file; do
        [[ -f "$root/$file" ]] || fail "the install lacks /$file"
    done < <(expected_files)
    for file in usr/bin/quillmere-convert usr/bin/quillmere usr/libexec/quillmere/quillmere-reader; do
        [[ -e "$root/$file" ]] || continue
        [[ -x "$root/$file" ]] || fail "/$file is not executable"
    done
    # Everything lands under the prefix, and nothing else is installed.
    [[ "$(ls -A "$root")" == "usr" ]] || fail "the install wrote outside the prefix: $(ls -A "$root")"
    local extra
    extra=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
        grep -v -x -F -f <(expected_files) |
        grep -v -E '^usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/quillmere\.png$' || true)
    [[ -z "$extra" ]] || fail "unexpected installed files:"$'\n'"$extra"

    # The installed program must not look into the build tree for its libraries.
    if command -v readelf >/dev/null 2>&1; then
        local dynamic
        dynamic=$(readelf -d "$usr/bin/quillmere-convert")
        if grep -E 'RPATH|RUNPATH' <<<"$dynamic" | grep -q -F "$build_dir"; then
            fail "the installed quillmere-convert keeps a run path into the build tree"
        fi
    fi

    # Run the installed program, from somewhere else, on a fixture.
    local convert=$usr/bin/quillmere-convert
    [[ "$("$convert" --version)" == "quillmere-convert $version" ]] ||
        fail "--version says '$("$convert" --version)', expected 'quillmere-convert $version'"
    mkdir "$work/in" "$work/out" "$work/cwd"
    write_fixture_pdf "$work/in/hello.pdf"
    local output status=0
    output=$(cd "$work/cwd" && "$convert" -o "$work/out" "$work/in/hello.pdf" 2>&1) || status=$?
    [[ $status -eq 0 ]] || fail "quillmere-convert exited $status: $output"
    [[ "$output" == "Converted $work/in/hello.pdf to $work/out/hello.docx" ]] ||
        fail "unexpected output: $output"
    [[ -z "$(ls -A "$work/cwd")" ]] || fail "quillmere-convert wrote into the working directory"
    local document
    document=$(unzip -p "$work/out/hello.docx" word/document.xml) ||
        fail "hello.docx has no word/document.xml"
    grep -q '>Hello</w:t>' <<<"$document" || fail "the document does not hold the page text Hello"

    # A file that is not there: reported, exit status 1.
    status=0
    output=$("$convert" -o "$work/out" "$work/in/missing.pdf" 2>&1) || status=$?
    [[ $status -eq 1 ]] || fail "a missing input gave exit status $status, expected 1"
    [[ "$output" == "Error converting $work/in/missing.pdf: "* ]] ||
        fail "unexpected report of a missing input: $output"
    echo "install: $(cd "$root" && find . -type f | wc -l) files staged; fixture converted"
}

check_desktop_entry() {
    [[ "$gui" == "ON" ]] || { echo "SKIP: the window program is not built"; exit 77; }
    need desktop-file-validate desktop-file-utils
    stage_install
    local entry=$usr/share/applications/quillmere.desktop
    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    # Errors fail the exit status; warnings fail here. Hints (two main categories, Office and
    # Utility, as asked for) are shown but allowed.
    [[ -n "$report" ]] && echo "$report"
    if grep -q -E ': (error|warning):' <<<"$report"; then
        fail "desktop-file-validate reported problems"
    fi

    local key
    key() { sed -n "s/^$1=//p" "$entry"; }
    [[ "$(key Type)" == "Application" ]] || fail "Type is not Application"
    local exec
    exec=$(key Exec)
    [[ "$exec" == "quillmere" ]] || fail "Exec is '$exec', expected the bare program quillmere"
    [[ -x "$usr/bin/$exec" ]] || fail "Exec names $exec, which is not installed in /usr/bin"
    local icon
    icon=$(key Icon)
    [[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
        fail "Icon names $icon, which has no scalable icon in the hicolor theme"
    [[ ";$(key Categories)" == *";Office;"* && ";$(key Categories)" == *";Utility;"* ]] ||
        fail "Categories lack Office or Utility"
    ! grep -q '^MimeType=' "$entry" || fail "the entry declares MIME types"
    [[ -n "$(key Name)" && -n "$(key Comment)" ]] || fail "Name or Comment is empty"
    # The icon is well-formed XML when xmllint is there.
    if command -v xmllint >/dev/null 2>&1; then
        xmllint --noout "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ||
            fail "the SVG icon is not well-formed"
    fi
    echo "desktop entry: valid; Exec and Icon resolve in the install"
}

check_appstream() {
    [[ "$gui" == "ON" ]] || { echo "SKIP: the window program is not built"; exit 77; }
    need appstreamcli appstream
    stage_install
    local metainfo=$usr/share/metainfo/$app_id.metainfo.xml
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate failed"
    # The installed tree as a whole: metadata, desktop entry and icon together.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree failed"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the component id is not $app_id"
    grep -q '<launchable type="desktop-id">quillmere.desktop</launchable>' "$metainfo" ||
        fail "the metadata does not launch quillmere.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metadata has no release entry for $version"
    grep -q '<image>https://quillmere.example/screenshot.png</image>' "$metainfo" ||
        fail "the screenshot is not https://quillmere.example/screenshot.png"
    echo "appstream: valid"
}

render_man_page() {
    # Renders a gzipped manual page to plain text, failing on any groff warning.
    local page=$1 warnings
    warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on $page"
    [[ -z "$warnings" ]] || fail "groff warns on $(basename "$page"): $warnings"
    gzip -dc "$page" | groff -man -Tutf8 -P -cbou 2>/dev/null
}

check_man_pages() {
    need groff groff-base
    stage_install
    local page=$usr/share/man/man1/quillmere-convert.1.gz
    gzip -t "$page" || fail "quillmere-convert.1.gz is not gzip data"
    local text
    text=$(render_man_page "$page")
    if command -v mandoc >/dev/null 2>&1; then
        mandoc -T lint -W warning "$page" || fail "mandoc -T lint reports problems"
    fi
    # The title line carries the project's version.
    gzip -dc "$page" | grep -q "^\.TH QUILLMERE-CONVERT 1 .*\"quillmere $version\"" ||
        fail "the manual page's title line does not carry version $version"

    # Every option of --help is described under OPTIONS, and every OPTIONS entry is an option
    # of --help.
    local help
    help=$("$usr/bin/quillmere-convert" --help)
    local help_options man_options
    # An option too long for its column stands alone on its line, its description below.
    help_options=$(sed -n 's/^  \(-[^ ].*[^ ]\)  .*/\1/p; s/^  \(--\) .*/\1/p; s/^  \(-[^ ]*\( [A-Z]*\)\{0,1\}\)$/\1/p' <<<"$help" |
        sed 's/ *$//' | sort)
    man_options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text" | sed -n 's/^       \(-.*\)$/\1/p' |
        sed -E 's/ {2,}.*//; s/ *$//' | sort)
    [[ -n "$help_options" ]] || fail "found no options in --help"
    [[ "$help_options" == "$man_options" ]] ||
        fail "options differ: --help has"$'\n'"$help_options"$'\n'"the manual page has"$'\n'"$man_options"
    # The usage line and the exit statuses agree.
    local usage
    usage=$(sed -n 's/^Usage: //p' <<<"$help")
    grep -q -F "$usage" <<<"$text" || fail "the SYNOPSIS lacks '$usage'"
    local exit_section
    exit_section=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$text")
    local code
    for code in 0 1 2; do
        grep -q "^       $code " <<<"$exit_section" || fail "EXIT STATUS does not explain $code"
    done
    grep -q 'Converted FILE' <<<"$text" && grep -q 'Error converting FILE: REASON' <<<"$text" ||
        fail "the manual page does not show the output lines"

    if [[ "$gui" == "ON" ]]; then
        text=$(render_man_page "$usr/share/man/man1/quillmere.1.gz")
        grep -q 'quillmere-convert(1)' <<<"$text" || fail "quillmere(1) does not refer to quillmere-convert(1)"
    fi
    echo "man pages: render cleanly; options match --help"
}

check_deb() {
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    need lintian lintian
    [[ -f "$build_dir/CPackConfig.cmake" ]] || fail "$build_dir has no CPackConfig.cmake"
    local changelog_head
    changelog_head=$(zcat "$build_dir/packaging/changelog.gz" | head -n 1)
    [[ "$changelog_head" == "quillmere ($version) "* ]] ||
        fail "packaging/debian/changelog starts with '$changelog_head', not an entry for $version"

    (cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/deb") \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
    local -a debs=("$work"/deb/quillmere_"$version"_*.deb)
    [[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] ||
        fail "expected one quillmere_${version}_ARCH.deb, found: $(ls "$work/deb")"
    local deb=${debs[0]}
    echo "built $(basename "$deb")"
    dpkg-deb -I "$deb" control

    [[ "$(dpkg-deb -f "$deb" Package)" == "quillmere" ]] || fail "the package is not named quillmere"
    [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "the package version is not $version"
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    local library
    # The libraries the programs load; with the engine bundled, those it loads instead of
    # poppler's own.
    local libraries=(libc6 libtesseract5 libutf8proc libzip libpoppler poppler-data)
    [[ "$engine" == bundled ]] && libraries=("${libraries[@]/libpoppler/libfreetype6}" liblcms2-2 libopenjp2-7)
    for library in "${libraries[@]}"; do
        grep -q "\b$library" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    if [[ "$engine" == bundled ]] && grep -q '\blibpoppler' <<<"$depends"; then
        fail "Depends names libpoppler, which the bundled engine replaces: $depends"
    fi
    local recommends
    recommends=$(dpkg-deb -f "$deb" Recommends)
    for package in tesseract-ocr-eng tesseract-ocr-osd; do
        grep -q "\b$package" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
    done
    if [[ "$gui" == "ON" ]]; then
        grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks libqt6widgets6: $depends"
    fi

    # The files are those of the staged install, owned by root.
    local contents
    contents=$(dpkg-deb -c "$deb")
    local file
    while read -r file; do
        grep -q " \./$file\$" <<<"$contents" || fail "the package lacks /$file"
    done < <(expected_files)
    if awk '{ print $2 }' <<<"$contents" | grep -v -x 'root/root' | grep -q .; then
        fail "the package has files not owned by root/root"
    fi

    # lintian: no errors. Warnings are listed for the record.
    local status=0
    lintian --fail-on error --display-info --allow-root "$deb" >"$work/lintian.log" 2>&1 || status=$?
    cat "$work/lintian.log"
    [[ $status -eq 0 ]] || fail "lintian reports errors (exit status $status)"
    echo "deb: lintian reports no errors"
}

case "$check" in
    install) check_install ;;
    desktop-entry) check_desktop_entry ;;
    appstream) check_appstream ;;
    man-pages) check_man_pages ;;
    deb) check_deb ;;
    *) fail "unknown check $check" ;;
esac
