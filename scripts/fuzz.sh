#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [FUZZ_TARGET...]
# Installs what is missing, builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz (the preset linux-fuzzers), writes their seed
# inputs into build-fuzz/fuzz-corpus/<target>/ and runs each fuzzer (all three unless some
# are named) for SECONDS (default 60). Inputs that reach new code are kept in
# build-fuzz/fuzz-work/, and an input that makes a fuzzer fail is saved in
# build-fuzz/fuzz-artifacts/<target>/.
# Exits non-zero when any fuzzer fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [FUZZ_TARGET...]" >&2; exit 2; }
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_clean_text fuzz_document_writer fuzz_pdf_to_text)

source scripts/common.sh
prepare_build --tests --fuzz

build=build-fuzz
cmake --preset linux-fuzzers -DQUILLMERE_WERROR="$werror"
cmake --build --preset linux-fuzzers --target "${targets[@]}" fuzz_corpus

symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[[ -x "$symbolizer" ]] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

passed=0
failed=0
for target in "${targets[@]}"; do
    seeds="$build/fuzz-corpus/$target"
    work="$build/fuzz-work/$target"
    artifacts="$build/fuzz-artifacts/$target"
    log="$build/fuzz-logs/$target.log"
    mkdir -p "$work" "$artifacts" "$(dirname "$log")"
    options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1
             -artifact_prefix="$artifacts/")
    [[ -f "fuzz/$target.dict" ]] && options+=(-dict="fuzz/$target.dict")
    echo "== $target: ${seconds} s on $(find "$seeds" -type f | wc -l) seeds"
    # New inputs go to the work folder (the first one named); the seeds stay as written.
    if "$build/bin/$target" "${options[@]}" "$work" "$seeds" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
        passed=$((passed + 1))
    else
        echo "!! $target failed; its report (whole log in $log):"
        grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$log" | tail -n 120
        echo "!! failing inputs: $(ls "$artifacts")"
        failed=$((failed + 1))
    fi
done
echo "fuzzers: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
