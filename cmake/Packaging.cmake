# Install rules for Quillmere and the packages CPack builds from them.
#
# Included once from the top-level CMakeLists.txt, after the program targets exist.
#
#   cmake --install build --prefix /usr/local      # or DESTDIR=... cmake --install build
#   cpack --config build/CPackConfig.cmake -G DEB  # Debian package (ZIP on Windows)
#
# What goes where (relative to the install prefix):
#   bin/                          quillmere, quillmere-convert
#   libexec/quillmere/            quillmere-reader, which only the other programs start (bin/ on Windows)
#   share/applications/           quillmere.desktop
#   share/metainfo/               the AppStream metadata
#   share/icons/hicolor/          the icon (SVG, and PNG sizes when rsvg-convert is found)
#   share/man/man1/               quillmere.1.gz, quillmere-convert.1.gz
#   share/doc/quillmere/          copyright, changelog.gz
#   share/lintian/overrides/      quillmere, when the reader holds our build of the PDF engine

set(QUILLMERE_APP_ID "example.quillmere.Quillmere")
set(QUILLMERE_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(QUILLMERE_PACKAGING_BINARY_DIR "${PROJECT_BINARY_DIR}/packaging")

# Programs that users start.
set(QUILLMERE_PROGRAM_TARGETS quillmere-convert quillmere)
foreach(target IN LISTS QUILLMERE_PROGRAM_TARGETS)
    if(TARGET ${target})
        install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endforeach()
# The reader program, which only the converters start, goes where they look for it
# (QUILLMERE_INSTALL_READERDIR, cmake/InstallLayout.cmake).
install(TARGETS quillmere-reader RUNTIME DESTINATION "${QUILLMERE_INSTALL_READERDIR}")

if(UNIX AND NOT APPLE)
    # The desktop integration belongs to the window program.
    if(TARGET quillmere)
        install(FILES "${QUILLMERE_PACKAGING_DIR}/quillmere.desktop"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
        install(FILES "${QUILLMERE_PACKAGING_DIR}/${QUILLMERE_APP_ID}.metainfo.xml"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
        install(FILES "${QUILLMERE_PACKAGING_DIR}/icons/quillmere.svg"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

        # PNG renderings for menus and docks that do not draw SVG, when a renderer is there.
        find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert)
        set(render_icons_default OFF)
        if(RSVG_CONVERT_EXECUTABLE)
            set(render_icons_default ON)
        endif()
        option(QUILLMERE_RENDER_ICONS "Render PNG sizes of the icon at build time (rsvg-convert)"
               ${render_icons_default})
        if(QUILLMERE_RENDER_ICONS AND RSVG_CONVERT_EXECUTABLE)
            set(icon_pngs "")
            foreach(size IN ITEMS 16 32 48 64 128 256)
                set(png "${QUILLMERE_PACKAGING_BINARY_DIR}/icons/${size}x${size}/quillmere.png")
                add_custom_command(OUTPUT "${png}"
                    COMMAND "${CMAKE_COMMAND}" -E make_directory
                            "${QUILLMERE_PACKAGING_BINARY_DIR}/icons/${size}x${size}"
                    COMMAND "${RSVG_CONVERT_EXECUTABLE}" --width ${size} --height ${size}
                            --output "${png}" "${QUILLMERE_PACKAGING_DIR}/icons/quillmere.svg"
                    DEPENDS "${QUILLMERE_PACKAGING_DIR}/icons/quillmere.svg"
                    COMMENT "Rendering the ${size}x${size} icon"
                    VERBATIM)
                list(APPEND icon_pngs "${png}")
                install(FILES "${png}"
                        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
            endforeach()
            add_custom_target(quillmere_icons ALL DEPENDS ${icon_pngs})
        endif()
    endif()

    # Manual pages, with the project's version in their title line, gzipped as Debian wants
    # them (-n leaves out the name and time stamp, so the result depends on the text only).
    find_program(GZIP_EXECUTABLE gzip)
    set(man_pages quillmere-convert.1)
    if(TARGET quillmere)
        list(APPEND man_pages quillmere.1)
    endif()
    foreach(page IN LISTS man_pages)
        set(source "${QUILLMERE_PACKAGING_DIR}/${page}")
        set(versioned "${QUILLMERE_PACKAGING_BINARY_DIR}/man/${page}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
        file(READ "${source}" text)
        string(REGEX REPLACE "\"quillmere [^\"]*\"" "\"quillmere ${PROJECT_VERSION}\"" text "${text}")
        file(CONFIGURE OUTPUT "${versioned}" CONTENT "${text}" @ONLY)
        if(GZIP_EXECUTABLE)
            execute_process(COMMAND "${GZIP_EXECUTABLE}" -9 -n -c
                            INPUT_FILE "${versioned}" OUTPUT_FILE "${versioned}.gz"
                            RESULT_VARIABLE gzip_result)
            if(NOT gzip_result EQUAL 0)
                message(FATAL_ERROR "gzip failed on ${versioned}")
            endif()
            install(FILES "${versioned}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
        else()
            install(FILES "${versioned}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
        endif()
    endforeach()

    # The copyright file in Debian's machine-readable form, which points at the system's copy
    # of the GPL, and the changelog (changelog.gz, since the package is a native one).
    install(FILES "${QUILLMERE_PACKAGING_DIR}/debian/copyright"
            DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    # A reader linked with our own build of the PDF engine holds it, on purpose.
    if(QUILLMERE_ENGINE_PREFIX)
        install(FILES "${QUILLMERE_PACKAGING_DIR}/debian/lintian-overrides"
                DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME quillmere)
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${QUILLMERE_PACKAGING_DIR}/debian/changelog")
    file(STRINGS "${QUILLMERE_PACKAGING_DIR}/debian/changelog" changelog_head LIMIT_COUNT 1)
    if(NOT changelog_head MATCHES "^quillmere \\(${PROJECT_VERSION}\\) ")
        message(WARNING "packaging/debian/changelog does not start with an entry for "
                        "${PROJECT_VERSION}: add one before building a package")
    endif()
    if(GZIP_EXECUTABLE)
        set(changelog "${QUILLMERE_PACKAGING_BINARY_DIR}/changelog.gz")
        execute_process(COMMAND "${GZIP_EXECUTABLE}" -9 -n -c
                        INPUT_FILE "${QUILLMERE_PACKAGING_DIR}/debian/changelog"
                        OUTPUT_FILE "${changelog}")
        install(FILES "${changelog}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    endif()
else()
    # Windows and macOS: the licence text beside the programs.
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
endif()

if(MINGW)
    # The cross build from Debian: every DLL, plugin and data file beside the programs.
    include(cmake/WindowsBundle.cmake)
elseif(WIN32 AND TARGET quillmere)
    # Bundle the Qt libraries and plugins that the window program needs next to it.
    # windeployqt comes with Qt; in a vcpkg build it lives in the Qt tools folder.
    find_program(WINDEPLOYQT_EXECUTABLE windeployqt
        HINTS "${Qt6_DIR}/../../../tools/Qt6/bin" "${Qt6_DIR}/../../../bin")
    option(QUILLMERE_DEPLOY_QT "Run windeployqt on the installed window program" ON)
    if(QUILLMERE_DEPLOY_QT AND WINDEPLOYQT_EXECUTABLE)
        install(CODE "
            execute_process(
                COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --no-translations --no-compiler-runtime
                        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmere.exe\"
                RESULT_VARIABLE windeployqt_result)
            if(NOT windeployqt_result EQUAL 0)
                message(FATAL_ERROR \"windeployqt failed: \${windeployqt_result}\")
            endif()")
    elseif(QUILLMERE_DEPLOY_QT)
        message(WARNING "windeployqt not found: the installed quillmere.exe will lack Qt's DLLs")
    endif()
    # The Visual C++ runtime, when the compiler is MSVC.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${CMAKE_INSTALL_BINDIR}")
    include(InstallRequiredSystemLibraries)
endif()

# Packages.
set(CPACK_PACKAGE_NAME "quillmere")
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_CONTACT "Quillmere developers <maintainers@quillmere.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Debian's form of a synopsis: lower case, no article, no full stop.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert PDF files into Word documents")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${QUILLMERE_PACKAGING_DIR}/description.txt")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quillmere.example/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Quillmere")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
    set(CPACK_GENERATOR "ZIP")
else()
    set(CPACK_GENERATOR "DEB")
endif()

# Debian: quillmere_<version>_<arch>.deb, with Depends computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The reader loads the text recognition library only when asked to recognise scanned pages,
# so the library's dependency is not found in the binaries: it is named here. So is the PDF
# engine's encoding data, which it reads for text in fonts a PDF does not embed (Japanese,
# Chinese and Korean as a rule). English and the orientation data are what --ocr uses by
# default.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtesseract5, poppler-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tesseract-ocr-eng, tesseract-ocr-osd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

include(CPack)
