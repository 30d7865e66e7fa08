# Small helpers shared by the module folders.

# A static library for one module folder. Sources are relative to the folder;
# includes are written from the repository root ("base/text.h").
#   uninst_module(name SOURCES ... PUBLIC ... PRIVATE ...)
# PUBLIC lists what the module's headers include (its users need it too),
# PRIVATE what only its sources use. Every header of the folder counts as
# public: any user may include it. cmake/check_includes.py holds the tree to
# these lists.
function(uninst_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE;LIBS" ${ARGN})
    if(ARG_LIBS)
        message(FATAL_ERROR "uninst_module(${name}): say PUBLIC (a header includes it) or PRIVATE (only sources do) "
                            "instead of LIBS")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    # The flags are public too: headers read UNICODE and _WIN32_WINNT.
    target_link_libraries(${name} PUBLIC uninst_build_flags ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# add_subdirectory for a folder the build cannot do without; further
# arguments (EXCLUDE_FROM_ALL) are add_subdirectory's.
function(uninst_add_required_subdirectory folder)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt is missing")
    endif()
    add_subdirectory(${folder} ${ARGN})
endfunction()

# Every target defined in `dir` and the folders below it.
function(uninst_collect_targets out dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        uninst_collect_targets(below ${subdir})
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes one line per property of every target of this source tree, tab
# separated: target, property, value (a CMake list). Read by
# cmake/check_includes.py: type, folder, sources, all direct dependencies
# (link) and those handed on to users (interface; a private one of a static
# library appears there as $<LINK_ONLY:...>).
function(uninst_write_target_table file)
    uninst_collect_targets(targets ${PROJECT_SOURCE_DIR})
    set(table "")
    foreach(target ${targets})
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
        if(folder MATCHES "^\\.\\./")
            continue()  # a third-party project added from outside the tree
        endif()
        get_target_property(type ${target} TYPE)
        set(sources "")
        set(link "")
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        if(NOT type STREQUAL "UTILITY")
            get_target_property(sources ${target} SOURCES)
        endif()
        if(NOT type MATCHES "^(UTILITY|INTERFACE_LIBRARY)$")
            get_target_property(link ${target} LINK_LIBRARIES)
        endif()
        foreach(property type folder sources link interface)
            set(value "${${property}}")
            if(value MATCHES "-NOTFOUND$")
                set(value "")
            endif()
            string(APPEND table "${target}\t${property}\t${value}\n")
        endforeach()
    endforeach()
    file(WRITE ${file} "${table}")
endfunction()

# The Windows form of a path of the build tree, for handing paths to programs
# that run under Wine. The test prefix reaches nothing of this machine but the
# build folder, as drive Y: (scripts/wine-env.sh), so a test input from
# elsewhere is first copied into the build tree (uninst_stage_file). On
# Windows the path is already native.
function(uninst_windows_path out path)
    if(CMAKE_HOST_WIN32)
        file(TO_NATIVE_PATH "${path}" native)
    else()
        file(RELATIVE_PATH relative "${CMAKE_BINARY_DIR}" "${path}")
        if(relative MATCHES "^\\.\\./" OR IS_ABSOLUTE "${relative}")
            message(FATAL_ERROR "${path} is outside the build folder, which is all the test prefix reaches; "
                                "copy it in with uninst_stage_file")
        endif()
        string(REPLACE "/" "\\" native "${relative}")
        set(native "Y:\\${native}")
    endif()
    set(${out} "${native}" PARENT_SCOPE)
endfunction()

# Copies a test input from outside the build tree into it (again whenever the
# original changes) and sets `out` to the copy's path.
function(uninst_stage_file out path)
    get_filename_component(name "${path}" NAME)
    set(copy "${CMAKE_BINARY_DIR}/test-inputs/${name}")
    configure_file("${path}" "${copy}" COPYONLY)
    set(${out} "${copy}" PARENT_SCOPE)
endfunction()

# System DLLs that uninst.exe (or a library it links) imports, delay-loaded:
# the first call loads them through LoadLibrary, which the entry point has
# restricted to System32. Those outside Windows' KnownDLLs list must be: the
# loader would resolve a static import of one of them from the program's own
# folder first — and the program runs elevated from a folder the user can
# write to. The KnownDLLs among them (ole32, oleaut32, shell32, ws2_32) are
# delay-loaded for the start: each is loaded when first used, the wizard's
# first page needs none of them but ole32, and ole32 is wanted on the
# entry point's first lines rather than before them.
set(UNINST_DELAY_LOADED_DLLS bcrypt crypt32 dbghelp iphlpapi msimg32 netapi32 ole32 oleacc oleaut32 shell32 version
    winmm ws2_32
    CACHE INTERNAL "")

# Links `target` against delay-import libraries of UNINST_DELAY_LOADED_DLLS:
# libraries with the same names as mingw-w64's import libraries, in a folder
# searched first, so every -l<name> of the target and of its dependencies
# picks the delay-loading one. The libraries are made once for all targets.
function(uninst_delay_load_system_dlls target)
    set(dir ${CMAKE_BINARY_DIR}/delayload)
    if(NOT TARGET uninst_delayload_libs)
        uninst_make_delay_load_libs(${dir})
    endif()
    add_dependencies(${target} uninst_delayload_libs)
    # Found through the search path, so the link would not know to run again
    # when one of them changes.
    get_property(libs GLOBAL PROPERTY UNINST_DELAY_LOAD_LIB_FILES)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libs})
    target_link_directories(${target} BEFORE PRIVATE ${dir})
    # mingw-w64's delay-load helper.
    target_link_libraries(${target} PRIVATE delayimp)
endfunction()

# Sections aligned in the file as in memory (4 KB pages): Wine then maps the
# image's pages from the file (the skin, the font, the debug sections) where
# with the usual 512-byte alignment it reads every section into private
# memory when the program starts. Windows maps images either way; the file
# grows by less than a page per section.
function(uninst_page_aligned_image target)
    if(MINGW)
        target_link_options(${target} PRIVATE -Wl,--file-alignment,0x1000)
    endif()
endfunction()

function(uninst_make_delay_load_libs dir)
    set(target_flag "")
    if(CMAKE_C_COMPILER_ID STREQUAL "Clang" AND CMAKE_C_COMPILER_TARGET)
        set(target_flag -DCC_TARGET=${CMAKE_C_COMPILER_TARGET})
    endif()
    set(outputs)
    set(earlier)  # import libraries of the DLLs before this one: their names are theirs
    foreach(dll ${UNINST_DELAY_LOADED_DLLS})
        find_library(UNINST_IMPLIB_${dll} NAMES lib${dll}.a)
        if(NOT UNINST_IMPLIB_${dll})
            continue()
        endif()
        set(out ${dir}/lib${dll}.a)
        list(JOIN earlier "|" earlier_arg)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DCC=${CMAKE_C_COMPILER} ${target_flag} -DAR=${CMAKE_AR}
                    -DIMPLIB=${UNINST_IMPLIB_${dll}} "-DEARLIER=${earlier_arg}" -DDLL=${dll}.dll -DOUT=${out}
                    -P ${PROJECT_SOURCE_DIR}/cmake/make_delay_lib.cmake
            DEPENDS ${UNINST_IMPLIB_${dll}} ${earlier} ${PROJECT_SOURCE_DIR}/cmake/make_delay_lib.cmake
            VERBATIM)
        list(APPEND outputs ${out})
        list(APPEND earlier ${UNINST_IMPLIB_${dll}})
    endforeach()
    add_custom_target(uninst_delayload_libs DEPENDS ${outputs})
    set_property(GLOBAL PROPERTY UNINST_DELAY_LOAD_LIB_FILES ${outputs})
endfunction()
