# Checks that every source file under SOURCE_DIR (src/) includes only the layers its folder
# may use, and that only the platform folders ask which operating system they are built for
# (nor do the tests under TESTS_DIR, where the build chooses such files). The table below is the design: each folder and the folders it may include from.
# The reader stages (pdf, page_text, reader_client) and the writer stage (docx) never include each other, and
# nothing includes a layer above its own. Run as: cmake -DSOURCE_DIR=... [-DTESTS_DIR=...] -P layering.cmake
#
# A layer is the folder of an included header ("conversion/pdf" for
# "conversion/pdf/pdf_engine.h", "conversion" for the three faces at its top). Includes
# without a folder are the including folder's own headers.

cmake_minimum_required(VERSION 3.25)

set(may_include_conversion/model     conversion/model)
set(may_include_conversion/platform  conversion/model conversion/platform)
set(may_include_conversion/text      conversion/text)
set(may_include_conversion/pdf       conversion/model conversion/platform conversion/text
                                     conversion/pdf)
set(may_include_conversion/ocr       conversion/model conversion/platform conversion/ocr)
set(may_include_conversion/page_text conversion/model conversion/text conversion/pdf
                                     conversion/ocr conversion/page_text)
set(may_include_conversion/reader_client  conversion/model conversion/platform
                                          conversion/reader_client)
set(may_include_conversion/docx      conversion/model conversion/platform conversion/text
                                     conversion/docx)
set(may_include_conversion           conversion/model conversion/platform conversion/text
                                     conversion/reader_client conversion/docx conversion)
set(may_include_reader_program       conversion/model conversion/platform conversion/pdf
                                     conversion/ocr conversion/page_text
                                     conversion/reader_client)
set(may_include_cli                  conversion/model conversion/platform conversion/text conversion)
set(may_include_ui                   conversion/model conversion/platform conversion ui
                                     ui/platform)
set(may_include_ui/platform          ui/platform)
set(may_include_setup_support        setup_support)
set(may_include_setup_support/platform  setup_support)

# A preprocessor test of the operating system or its compiler.
set(system_test_pattern
    "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[^\n]*(_WIN32|_WIN64|Q_OS_[A-Z]+|__linux__|__unix__|__APPLE__|__MINGW)")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(failures "")
foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    if(folder STREQUAL "")
        set(folder ".")
    endif()
    if(NOT DEFINED may_include_${folder})
        string(APPEND failures "\n  ${source}: its folder ${folder} is not in the table")
        continue()
    endif()
    # What depends on the operating system lives in the platform folders, and only there.
    if(NOT folder MATCHES "(^|/)platform$")
        file(STRINGS "${SOURCE_DIR}/${source}" system_tests REGEX "${system_test_pattern}")
        foreach(line IN LISTS system_tests)
            string(APPEND failures "\n  ${source} asks which system it is on: ${line}")
        endforeach()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        get_filename_component(layer "${header}" DIRECTORY)
        if(layer STREQUAL "")
            continue()
        endif()
        if(NOT layer IN_LIST may_include_${folder})
            string(APPEND failures "\n  ${source} includes ${header}")
        endif()
    endforeach()
endforeach()

# The tests follow the same rule: what differs between systems is in files of their own
# that the build chooses (tests/support/*_posix.cpp, *_windows.cpp).
if(TESTS_DIR)
    file(GLOB_RECURSE test_sources "${TESTS_DIR}/*.h" "${TESTS_DIR}/*.cpp")
    foreach(source IN LISTS test_sources)
        file(STRINGS "${source}" system_tests REGEX "${system_test_pattern}")
        foreach(line IN LISTS system_tests)
            string(APPEND failures "\n  ${source} asks which system it is on: ${line}")
        endforeach()
    endforeach()
endif()

list(LENGTH sources count)
if(failures)
    message(FATAL_ERROR "Source files that cross the design's layers:${failures}")
endif()
message(STATUS "${count} source files include only what their layer may")
