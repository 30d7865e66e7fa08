# Builds a delay-import library for one system DLL from mingw-w64's ordinary
# import library: the exported names are read from the import library's
# symbols, written to a .def file and handed to dlltool.
#   cmake -DNM=... -DDLLTOOL=... -DIMPLIB=... -DDLL=name.dll -DOUT=lib.a -P make_delay_lib.cmake
execute_process(COMMAND ${NM} -g --defined-only ${IMPLIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${IMPLIB}")
endif()
string(REGEX MATCHALL "__imp__[^\n\r ]+" imports "${symbols}")
list(REMOVE_DUPLICATES imports)
set(def "LIBRARY ${DLL}\nEXPORTS\n")
foreach(symbol ${imports})
    string(REGEX REPLACE "^__imp__" "" name "${symbol}")
    string(APPEND def "${name}\n")
endforeach()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(WRITE ${OUT}.def "${def}")
execute_process(COMMAND ${DLLTOOL} --input-def ${OUT}.def --dllname ${DLL} --output-delaylib ${OUT} --kill-at
                RESULT_VARIABLE dlltool_result)
if(NOT dlltool_result EQUAL 0)
    message(FATAL_ERROR "dlltool failed for ${DLL}")
endif()
