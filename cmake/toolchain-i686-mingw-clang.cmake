# The same cross build as toolchain-i686-mingw.cmake, compiled by Debian's
# clang instead of GCC: clang targets i686-w64-mingw32 and uses GCC's
# libstdc++ headers and libraries and the mingw-w64 run time, so that both
# compilers build the very same program from the same libraries.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-mingw.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${UNINST_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${UNINST_TRIPLET})

# GCC's own folder of the posix thread model: libstdc++, libgcc.
file(GLOB UNINST_GCC_DIRS /usr/lib/gcc/${UNINST_TRIPLET}/*-posix)
list(SORT UNINST_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET UNINST_GCC_DIRS 0 UNINST_GCC_DIR)
if(NOT EXISTS "${UNINST_GCC_DIR}/include/c++")
    message(FATAL_ERROR "no libstdc++ headers of mingw-w64's posix GCC under /usr/lib/gcc/${UNINST_TRIPLET}")
endif()

# Only the cross target's headers: without the sysroot clang would also
# search the build machine's /usr/include. Thread-local variables the way
# GCC's libstdc++ was built with them (emulated: std::call_once's state).
set(UNINST_CLANG_TARGET_FLAGS "--sysroot=/usr/${UNINST_TRIPLET} -femulated-tls")
set(CMAKE_C_FLAGS_INIT "${UNINST_CLANG_TARGET_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${UNINST_CLANG_TARGET_FLAGS} -nostdinc++ -isystem ${UNINST_GCC_DIR}/include/c++ \
-isystem ${UNINST_GCC_DIR}/include/c++/${UNINST_TRIPLET} -isystem ${UNINST_GCC_DIR}/include/c++/backward")
# The posix GCC links winpthreads by itself; clang names it when told
# -pthread. The header flags above reach the link too, where they mean nothing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${UNINST_CLANG_TARGET_FLAGS} -L${UNINST_GCC_DIR} -pthread -Wno-unused-command-line-argument")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
