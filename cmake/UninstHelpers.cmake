# Small helpers shared by the module folders.

# A static library for one module folder. Sources are relative to the folder;
# includes are written from the repository root ("base/text.h").
function(uninst_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# The Windows form of a path on this machine, for handing paths to programs
# that run under Wine (drive Z: is the Unix root there). On Windows the path
# is already native.
function(uninst_windows_path out path)
    if(CMAKE_HOST_WIN32)
        file(TO_NATIVE_PATH "${path}" native)
    else()
        string(REPLACE "/" "\\" native "${path}")
        set(native "Z:${native}")
    endif()
    set(${out} "${native}" PARENT_SCOPE)
endfunction()
