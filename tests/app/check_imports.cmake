# Fails when uninst.exe statically imports a DLL outside Windows' KnownDLLs:
# the loader would take such a DLL from the program's own folder first.
#   cmake -DOBJDUMP=... -DEXE=uninst.exe -P check_imports.cmake
set(known advapi32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 psapi rpcrt4 sechost setupapi
    shell32 shlwapi user32 wldap32 ws2_32 ntdll)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n\r]+" names "${dump}")
set(bad)
foreach(entry ${names})
    string(REGEX REPLACE "DLL Name: " "" dll "${entry}")
    string(TOLOWER "${dll}" dll)
    string(REGEX REPLACE "\\.dll$" "" base "${dll}")
    list(FIND known ${base} index)
    if(index EQUAL -1)
        list(APPEND bad ${dll})
    endif()
    message(STATUS "imports ${dll}")
endforeach()
if(bad)
    message(FATAL_ERROR "uninst.exe statically imports DLLs outside the KnownDLLs list: ${bad}")
endif()
