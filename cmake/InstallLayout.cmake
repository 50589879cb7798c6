# Where the programs live, in the build tree and once installed, and from that where the
# converters find the reader program they start. The lookup in the code is given these
# relative folders, so that it cannot drift apart from the install rules.
#
#   bin/                   the programs, in the build tree and installed
#   libexec/quillmere/     the reader program once installed (bin/ on Windows)

include(GNUInstallDirs)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(WIN32)
    set(QUILLMERE_INSTALL_READERDIR "${CMAKE_INSTALL_BINDIR}")
else()
    set(QUILLMERE_INSTALL_READERDIR "${CMAKE_INSTALL_LIBEXECDIR}/quillmere")
endif()

# The reader program's folder as seen from the programs' folder: in the build tree every
# program is in one folder; installed, the relative path between the two install folders.
set(QUILLMERE_READER_DIR_IN_BUILD ".")
cmake_path(ABSOLUTE_PATH QUILLMERE_INSTALL_READERDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE installed_reader)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE installed_programs)
file(RELATIVE_PATH QUILLMERE_READER_DIR_INSTALLED
     "${installed_programs}" "${installed_reader}")
if(QUILLMERE_READER_DIR_INSTALLED STREQUAL "")
    set(QUILLMERE_READER_DIR_INSTALLED ".")
endif()
# Where it is once installed, for a program that cannot tell where it was started from.
set(QUILLMERE_READER_DIR_ABSOLUTE "${installed_reader}")
