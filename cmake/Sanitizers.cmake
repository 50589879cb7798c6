# Sanitizer builds and the fuzzers.
#
# QUILLMERE_SANITIZE builds everything (the library, the programs, the tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour ends the program
# like an ASan report does, so that a test cannot pass over one. scripts/test-sanitizers.sh
# runs the test suite in such a build.
#
# QUILLMERE_BUILD_FUZZERS (clang only) builds the libFuzzer targets under fuzz/, which the
# top-level CMakeLists.txt adds. Everything is then compiled with coverage instrumentation
# and both sanitizers, so that the library code the fuzzers reach is both guided and
# checked. scripts/fuzz.sh builds and runs them.
#
# The flags are set for the whole tree (add_compile_options), before any target is made:
# every library a program links must be instrumented alike.

option(QUILLMERE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUILLMERE_BUILD_FUZZERS "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)

set(QUILLMERE_SANITIZER_FLAGS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(QUILLMERE_SANITIZE OR QUILLMERE_BUILD_FUZZERS)
    if(MSVC)
        message(FATAL_ERROR "QUILLMERE_SANITIZE and QUILLMERE_BUILD_FUZZERS need gcc or clang")
    endif()
    add_compile_options(${QUILLMERE_SANITIZER_FLAGS})
    add_link_options(${QUILLMERE_SANITIZER_FLAGS})
endif()

if(QUILLMERE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUILLMERE_BUILD_FUZZERS needs clang (libFuzzer); "
                            "configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage feedback for libFuzzer in all code; only the fuzz targets link its main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
