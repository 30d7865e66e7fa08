# Wine's debugger opens the minidump that a crash inside a statistics service
# operation leaves in the program's dump folder and shows the stack of the
# crashing thread.
#   cmake -DCHILD=<crash_child.exe> -DWORK=<scratch folder> -P winedbg_reads_dump.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The dump folder in the test prefix: "uninst-crash-dumps" in the user's
# local application-data folder.
set(dump_glob "$ENV{WINEPREFIX}/drive_c/users/*/AppData/Local/uninst-crash-dumps/*.dmp")
file(GLOB before "${dump_glob}")
execute_process(COMMAND wine "${CHILD}" service WORKING_DIRECTORY "${WORK}" OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)

file(GLOB dumps "${dump_glob}")
if(before)
    list(REMOVE_ITEM dumps ${before})
endif()
list(LENGTH dumps count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one new dump matching ${dump_glob}, found ${count}")
endif()
file(WRITE "${WORK}/commands.txt" "bt\nquit\n")
execute_process(COMMAND winedbg "${dumps}" INPUT_FILE "${WORK}/commands.txt"
    OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
file(REMOVE ${dumps})
if(NOT out MATCHES "WineDbg starting on minidump")
    message(FATAL_ERROR "winedbg did not load the dump:\n${out}\n${err}")
endif()
# On loading a dump the debugger shows the stack of the thread that raised
# the exception: its first frame, marked "=>", and below it the program.
if(NOT out MATCHES "Backtrace:[^\n]*\n[ \t]*=>0 0x[0-9a-f]+" OR NOT out MATCHES "in crash_child")
    message(FATAL_ERROR "no backtrace of the crashing thread:\n${out}")
endif()
message(STATUS "winedbg read the dump and showed the crashing thread's stack")
