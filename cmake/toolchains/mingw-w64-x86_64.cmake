# Cross-compiling for 64-bit Windows on Debian with MinGW-w64 (POSIX threads); programs
# that the build or its tests start run under Wine.
#
#   cmake -S . -B build-windows/project \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DQUILLMERE_WINDOWS_PREFIX=/path/to/the/windows/dependencies
#
# Libraries, headers and CMake packages are looked for only in that prefix and in the
# toolchain's own folder, never among the build machine's; programs (moc, pkg-config) are
# the build machine's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

if(NOT QUILLMERE_WINDOWS_PREFIX AND DEFINED ENV{QUILLMERE_WINDOWS_PREFIX})
    set(QUILLMERE_WINDOWS_PREFIX "$ENV{QUILLMERE_WINDOWS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMERE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
# QUILLMERE_WINDOWS_PREFIX may list several prefixes (the dependencies, Qt).
set(dll_folders "")
set(pkg_config_folders "")
foreach(prefix IN LISTS QUILLMERE_WINDOWS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${prefix}")
    list(APPEND CMAKE_PREFIX_PATH "${prefix}")
    list(APPEND dll_folders --dll-dir "${prefix}/bin")
    list(APPEND pkg_config_folders "${prefix}/lib/pkgconfig")
endforeach()
# pkg-config reads the prefixes' .pc files and no others.
list(JOIN pkg_config_folders ":" pkg_config_folders)
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_folders}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine (gtest_discover_tests, ctest), finding the prefixes'
# DLLs.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh" ${dll_folders})
