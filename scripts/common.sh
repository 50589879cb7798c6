# What the build scripts share: the packages installed when missing, the PDF engine built
# once into its cache, and the switch that makes compiler warnings errors under CI. The
# builds themselves are the presets of CMakePresets.json; the Linux ones take the engine
# from QUILLMERE_ENGINE_PREFIX. Sourced, not run.

common_scripts_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Installs the missing packages of the given sets (scripts/install-deps.sh: --tests,
# --bench, --fuzz), builds the PDF engine unless its cache holds it already
# (scripts/build-engine.sh; QUILLMERE_ENGINE_CACHE says where the cache is) and exports
# its prefix as QUILLMERE_ENGINE_PREFIX for the presets.
prepare_build() {
    "$common_scripts_dir/install-deps.sh" "$@"
    QUILLMERE_ENGINE_PREFIX="$("$common_scripts_dir/build-engine.sh")"
    export QUILLMERE_ENGINE_PREFIX
}

# Under CI (CI=true) compiler warnings are errors: configure with
# -DQUILLMERE_WERROR="$werror".
if [[ "${CI:-}" == "true" ]]; then
    werror=ON
else
    werror=OFF
fi
