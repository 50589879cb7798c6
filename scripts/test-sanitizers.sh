#!/usr/bin/env bash
# Installs what is missing, builds Quillmere and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debug, in build-asan: the preset linux-sanitizers) and runs
# the whole suite there. A sanitizer report ends the program that made it, so the test that
# ran it fails. Arguments go to ctest (for example -R conversion to run only some tests).
#
# The preset sets the sanitizers' options for the build and the tests, and so for the
# programs the tests start: leaks are reported at exit, and the only ones let pass are
# fontconfig's configuration, which it keeps until the process ends
# (tests/lsan_suppressions.txt); undefined behaviour is reported with a stack and stops the
# program (the build also passes -fno-sanitize-recover).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
prepare_build --tests
cmake --preset linux-sanitizers
cmake --build --preset linux-sanitizers
ctest --preset linux-sanitizers -j"$(nproc)" "$@"
