# Run at install time (cmake/WindowsBundle.cmake): copies into the programs' folder every
# DLL that the programs, the recogniser and Qt's plugins import, found in the dependency
# folders; what is not there is Windows' own and stays out. Given:
#   quillmere_programs        the installed programs
#   quillmere_libraries       further DLLs to bundle and read the imports of (the recogniser)
#   quillmere_plugins         plugins whose imports count, installed elsewhere
#   quillmere_dll_dirs        the folders the DLLs are found in
#   quillmere_objdump         the MinGW objdump that reads imports
#   quillmere_destination     the programs' folder

cmake_policy(VERSION 3.25)

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${quillmere_objdump}")

# Windows names DLLs in any letter case (qt6core.dll for Qt6Core.dll), which a search on
# Linux does not find: a name not found as written is looked for without regard to case,
# and what that DLL imports in turn.
set(bundled ${quillmere_libraries})
while(TRUE)
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES ${quillmere_programs}
        LIBRARIES ${bundled} ${quillmere_plugins}
        DIRECTORIES ${quillmere_dll_dirs}
        RESOLVED_DEPENDENCIES_VAR found
        UNRESOLVED_DEPENDENCIES_VAR unresolved
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
    set(more FALSE)
    set(system_dlls "")
    foreach(name IN LISTS unresolved)
        set(match "")
        foreach(dir IN LISTS quillmere_dll_dirs)
            file(GLOB candidates "${dir}/*.dll")
            foreach(candidate IN LISTS candidates)
                get_filename_component(candidate_name "${candidate}" NAME)
                string(TOLOWER "${candidate_name}" candidate_name)
                if(candidate_name STREQUAL name)
                    set(match "${candidate}")
                endif()
            endforeach()
        endforeach()
        if(match AND NOT match IN_LIST bundled)
            list(APPEND bundled "${match}")
            set(more TRUE)
        elseif(NOT match)
            list(APPEND system_dlls "${name}")
        endif()
    endforeach()
    if(NOT more)
        break()
    endif()
endwhile()

file(INSTALL ${found} ${bundled} DESTINATION "${quillmere_destination}")
list(JOIN system_dlls " " system_dlls)
message(STATUS "Left to Windows: ${system_dlls}")
