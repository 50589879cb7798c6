# What an installed Windows program needs beside itself, for a MinGW build: the DLLs of its
# dependencies and of the MinGW runtime (found by reading the programs' imports), the
# Tesseract library that the reader loads when it recognises text (and its own DLLs), Qt's
# platform and style plugins, the recognition data, and the licence terms of all of it.
#
#   bin/              the three programs and every DLL they load
#   bin/platforms/    qwindows.dll; bin/styles/: qwindowsvistastyle.dll
#   bin/tessdata/     eng.traineddata and osd.traineddata, where Tesseract looks beside
#                     the program that loads it
#   share/poppler/    the PDF engine's encoding data (Debian's poppler-data: character
#                     maps, CID and name tables), where the engine looks beside bin/
#   licenses/         each shipped package's licence terms; LICENSE.txt is Quillmere's

# Folders holding DLLs: each dependency prefix's bin folder (the toolchain's
# QUILLMERE_WINDOWS_PREFIX), where the runtime was copied too.
set(QUILLMERE_WINDOWS_DLL_DIRS "")
foreach(prefix IN LISTS QUILLMERE_WINDOWS_PREFIX)
    list(APPEND QUILLMERE_WINDOWS_DLL_DIRS "${prefix}/bin")
endforeach()

# The recogniser as the reader loads it, found in those folders.
find_file(QUILLMERE_TESSERACT_DLL "${QUILLMERE_TESSERACT_LIBRARY}"
          PATHS ${QUILLMERE_WINDOWS_DLL_DIRS} NO_DEFAULT_PATH)
if(NOT QUILLMERE_TESSERACT_DLL)
    message(FATAL_ERROR "${QUILLMERE_TESSERACT_LIBRARY} is not in ${QUILLMERE_WINDOWS_DLL_DIRS}")
endif()
set(QUILLMERE_TESSDATA_DIR "/usr/share/tesseract-ocr/5/tessdata" CACHE PATH
    "Folder of the recognition data shipped with the Windows programs")
foreach(language IN ITEMS eng osd)
    if(NOT EXISTS "${QUILLMERE_TESSDATA_DIR}/${language}.traineddata")
        message(FATAL_ERROR "${QUILLMERE_TESSDATA_DIR}/${language}.traineddata is missing "
                            "(Debian: tesseract-ocr-${language})")
    endif()
    # The build tree is laid out the same way, for the tests.
    file(COPY "${QUILLMERE_TESSDATA_DIR}/${language}.traineddata"
         DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tessdata")
    install(FILES "${QUILLMERE_TESSDATA_DIR}/${language}.traineddata"
            DESTINATION "${CMAKE_INSTALL_BINDIR}/tessdata")
endforeach()

# The engine's encoding data, which text in fonts a PDF does not embed needs (Japanese,
# Chinese and Korean as a rule). The engine finds it in share\poppler beside the bin folder
# it runs from, in the build tree as once installed.
set(QUILLMERE_POPPLER_DATA_DIR "/usr/share/poppler" CACHE PATH
    "Folder of the PDF engine's encoding data shipped with the Windows programs")
foreach(part IN ITEMS cMap cidToUnicode nameToUnicode unicodeMap)
    if(NOT IS_DIRECTORY "${QUILLMERE_POPPLER_DATA_DIR}/${part}")
        message(FATAL_ERROR "${QUILLMERE_POPPLER_DATA_DIR}/${part} is missing (Debian: poppler-data)")
    endif()
    file(COPY "${QUILLMERE_POPPLER_DATA_DIR}/${part}" DESTINATION "${CMAKE_BINARY_DIR}/share/poppler")
    install(DIRECTORY "${QUILLMERE_POPPLER_DATA_DIR}/${part}" DESTINATION share/poppler)
endforeach()

set(bundled_plugins "")
if(TARGET quillmere)
    # Qt's imported targets, here as well as in src/ui.
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    foreach(plugin IN ITEMS Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
        get_target_property(location ${plugin} IMPORTED_LOCATION_RELEASE)
        if(NOT location)
            get_target_property(location ${plugin} IMPORTED_LOCATION)
        endif()
        get_filename_component(kind "${location}" DIRECTORY)
        get_filename_component(kind "${kind}" NAME)
        install(FILES "${location}" DESTINATION "${CMAKE_INSTALL_BINDIR}/${kind}")
        list(APPEND bundled_plugins "${location}")
    endforeach()
endif()

# The DLLs: everything the programs, the recogniser and the plugins import, found in the
# dependency folders; what is not there is Windows' own and stays out.
find_program(QUILLMERE_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump
             REQUIRED)
set(program_files "")
foreach(target IN ITEMS quillmere quillmere-convert quillmere-reader)
    if(TARGET ${target})
        list(APPEND program_files "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
    endif()
endforeach()
install(CODE "
    set(quillmere_programs ${program_files})
    set(quillmere_libraries \"${QUILLMERE_TESSERACT_DLL}\")
    set(quillmere_plugins ${bundled_plugins})
    set(quillmere_dll_dirs ${QUILLMERE_WINDOWS_DLL_DIRS})
    set(quillmere_objdump \"${QUILLMERE_OBJDUMP}\")
    set(quillmere_destination \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    " ALL_COMPONENTS)
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/InstallWindowsDlls.cmake" ALL_COMPONENTS)

# Licence terms (Quillmere's own LICENSE.txt is installed with every Windows build): those
# the dependency prefixes keep of each package, and the recognition data's.
# GoogleTest and libxml2 serve only the tests, which are not shipped.
foreach(prefix IN LISTS QUILLMERE_WINDOWS_PREFIX)
    if(EXISTS "${prefix}/share/licenses")
        install(DIRECTORY "${prefix}/share/licenses/" DESTINATION licenses
                PATTERN googletest EXCLUDE PATTERN libxml2 EXCLUDE)
    endif()
endforeach()
install(FILES /usr/share/doc/tesseract-ocr-eng/copyright
        DESTINATION licenses/tesseract-ocr-data)
install(FILES /usr/share/doc/poppler-data/copyright DESTINATION licenses/poppler-data)
