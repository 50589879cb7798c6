# The resources every Windows program carries: a manifest (64-bit, long paths, the UTF-8
# code page; the window also per-monitor DPI awareness and the common controls it draws
# with), a version resource and, for the window, its icon.
#
#   quillmere_windows_resources(TARGET quillmere DESCRIPTION "..." [WINDOW])

set(QUILLMERE_PUBLISHER "Quillmere" CACHE STRING "Publisher named in the Windows version resources")

# The icon, rendered from the SVG at the sizes Windows shows and packed into one .ico.
function(quillmere_windows_icon output)
    find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(svg "${PROJECT_SOURCE_DIR}/packaging/icons/quillmere.svg")
    set(pngs "")
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        set(png "${CMAKE_CURRENT_BINARY_DIR}/icon/quillmere-${size}.png")
        list(APPEND pngs "${png}")
    endforeach()
    set(render_commands "")
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        list(APPEND render_commands COMMAND "${RSVG_CONVERT_EXECUTABLE}" --width ${size}
             --height ${size} --output "${CMAKE_CURRENT_BINARY_DIR}/icon/quillmere-${size}.png"
             "${svg}")
    endforeach()
    add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icon"
        ${render_commands}
        COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py"
                "${output}" ${pngs}
        DEPENDS "${svg}" "${PROJECT_SOURCE_DIR}/packaging/windows/make_icon.py"
        COMMENT "Making the Windows icon"
        VERBATIM)
endfunction()

function(quillmere_windows_resources)
    cmake_parse_arguments(PARSE_ARGV 0 resource "WINDOW" "TARGET;DESCRIPTION" "")
    set(QUILLMERE_PROGRAM_NAME "${resource_TARGET}")
    set(QUILLMERE_PROGRAM_DESCRIPTION "${resource_DESCRIPTION}")
    set(QUILLMERE_FILE_VERSION "${PROJECT_VERSION}.0")
    string(REPLACE "." "," QUILLMERE_VERSION_COMMAS "${PROJECT_VERSION}.0")
    set(QUILLMERE_WINDOW_SETTINGS "")
    set(QUILLMERE_DEPENDENCIES "")
    set(QUILLMERE_ICON_LINE "")
    set(sources "")
    if(resource_WINDOW)
        string(CONCAT QUILLMERE_WINDOW_SETTINGS
            "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n"
            "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>\n")
        string(CONCAT QUILLMERE_DEPENDENCIES
            "  <dependency>\n"
            "    <dependentAssembly>\n"
            "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\"\n"
            "                        version=\"6.0.0.0\" processorArchitecture=\"amd64\"\n"
            "                        publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
            "    </dependentAssembly>\n"
            "  </dependency>\n")
        set(icon "${CMAKE_CURRENT_BINARY_DIR}/quillmere.ico")
        quillmere_windows_icon("${icon}")
        set(QUILLMERE_ICON_LINE "1 ICON \"${icon}\"")
        list(APPEND sources "${icon}")
    endif()
    set(QUILLMERE_MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/${resource_TARGET}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in"
                   "${QUILLMERE_MANIFEST_FILE}" @ONLY)
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${resource_TARGET}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${rc}" @ONLY)
    set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS
                 "${QUILLMERE_MANIFEST_FILE}" ${sources})
    target_sources(${resource_TARGET} PRIVATE "${rc}" ${sources})
endfunction()
