# How the build scripts fetch and build Debian's own source packages: installing what is
# missing, the deb-src entries apt-get source needs, the version of a package the machine
# installs and its source, and the keys of cached builds. Sourced, not run.

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Installs the build machine's packages that are missing. What it says goes to stderr: the
# scripts that call it print only their result (a prefix) on stdout.
install_packages() {
    local missing=() package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing missing packages: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q >&2
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# apt-get source needs a deb-src entry for every suite the machine installs from. This adds
# one file beside the machine's own: a copy of each deb822 "Types: deb" stanza of
# /etc/apt/sources.list.d/*.sources and of each "deb" line of sources.list, as deb-src.
enable_source_packages() {
    local list=/etc/apt/sources.list.d/quillmere-deb-src.sources
    if apt-get source --print-uris -q zlib >/dev/null 2>&1; then
        return 0
    fi
    local text="" file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -e "$file" && "$file" != "$list" ]] || continue
        # Only stanzas whose Types list deb; each becomes a deb-src stanza as it is.
        text+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
                     /(^|\n)Types:[^\n]*(^| )deb( |$|\n)/ {
                         sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file")
        text+=$'\n'
    done
    if [[ -f /etc/apt/sources.list ]]; then
        while read -r line; do
            text+=$'\n'"Types: deb-src"$'\n'
            text+=$(awk '{ uri = $2; suite = $3; comps = "";
                           for (i = 4; i <= NF; i++) comps = comps (comps ? " " : "") $i;
                           printf "URIs: %s\nSuites: %s\nComponents: %s\n", uri, suite, comps }' <<<"$line")
            text+=$'\n'
        done < <(grep -E '^deb[[:space:]]+[^[]' /etc/apt/sources.list || true)
    fi
    echo "Adding source package entries for the machine's suites: $list" >&2
    printf '%s\n' "$text" | as_root tee "$list" >/dev/null
    as_root apt-get update -q >&2
}

# The version apt would install of a binary package (the Linux build's version).
candidate_version() {
    apt-cache policy "$1" | awk '/Candidate:/ { print $2 }'
}

# Fetches the source package that builds binary package $1, at the version the machine
# installs, unpacked with Debian's patches, into $2. Prints the source folder. When a
# mirror lacks that version's files, the newest version it has is taken, with a warning.
fetch_source() {
    local binary="$1" into="$2" version source wanted candidate
    version=$(candidate_version "$binary")
    source=$(apt-cache show "$binary=$version" | awk -F': ' '/^Source:/ { print $2; exit }')
    source="${source%% *}"
    [[ -n "$source" ]] || source="$binary"
    wanted=$(source_version "$binary" "$version")
    for candidate in "$wanted" $(apt-cache showsrc "$source" | awk '/^Version:/ { print $2 }' |
                                 sort -u | sort -r -V); do
        rm -rf "$into"
        mkdir -p "$into"
        if (cd "$into" && apt-get source -q "$source=$candidate" >"$into.log" 2>&1); then
            [[ "$candidate" == "$wanted" ]] ||
                echo "warning: the mirror has no files of $source $wanted; built $candidate" >&2
            echo "$source=$candidate" >"$into.version"
            find "$into" -mindepth 1 -maxdepth 1 -type d | head -1
            return 0
        fi
    done
    cat "$into.log" >&2
    return 1
}

# The source version of binary $1 at version $2 ("Source: name (version)" when they differ).
source_version() {
    local line
    line=$(apt-cache show "$1=$2" | awk -F': ' '/^Source:/ { print $2; exit }')
    if [[ "$line" == *"("*")"* ]]; then
        line="${line#*(}"
        echo "${line%)*}"
    else
        echo "$2"
    fi
}

# A short key for a cache entry: the hash of the given texts and files.
cache_key() {
    local item
    for item in "$@"; do
        if [[ -f "$item" ]]; then sha256sum "$item" | cut -d' ' -f1; else echo "$item"; fi
    done | sha256sum | cut -c1-16
}

# Removes the entries of one kind ($2) from the cache folder $1 other than those of key $3:
# builds (KIND-KEY, with its log) and their work folders (work-KIND-KEY) left by earlier
# versions of the scripts or for other package versions.
prune_cached_builds() {
    local entry
    for entry in "$1/$2-"* "$1/work-$2-"*; do
        [[ -e "$entry" && "$entry" != *"-$3" && "$entry" != *"-$3.log" ]] || continue
        rm -rf "$entry"
    done
}
