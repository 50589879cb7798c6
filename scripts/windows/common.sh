# What the Windows scripts share: the toolchain, the cache of cross-built dependencies, how
# a Debian source package is fetched (source-packages.sh) and what every build script
# shares (../common.sh: the switch that makes warnings errors under CI). Sourced, not run.

windows_scripts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
project_dir="$(cd "$windows_scripts_dir/../.." && pwd)"
toolchain_file="$project_dir/cmake/toolchains/mingw-w64-x86_64.cmake"
mingw_triplet=x86_64-w64-mingw32
# The cross-built dependencies are kept here between runs, each prefix under a key made of
# the source packages' versions and the scripts that build them.
windows_cache="${QUILLMERE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmere-windows}"
build_jobs="${QUILLMERE_BUILD_JOBS:-$(nproc)}"

# shellcheck source=../source-packages.sh
source "$windows_scripts_dir/../source-packages.sh"
# shellcheck source=../common.sh
source "$windows_scripts_dir/../common.sh"

# Removes the cache's entries of one kind ($1: deps or qt) other than the one of key $2:
# prefixes built by earlier versions of the scripts or for other package versions.
prune_cache() {
    prune_cached_builds "$windows_cache" "$1" "$2"
}
