# Cross build for 32-bit Windows with mingw-w64 (posix thread model, so that
# std::thread and std::mutex exist). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(UNINST_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${UNINST_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UNINST_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${UNINST_TRIPLET}-windres)
set(CMAKE_AR ${UNINST_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${UNINST_TRIPLET}-ranlib CACHE FILEPATH "")

# Dependencies built by scripts/build-deps.sh live outside the source tree.
if(DEFINED ENV{UNINST_DEPS_PREFIX})
    set(UNINST_DEPS_PREFIX "$ENV{UNINST_DEPS_PREFIX}")
else()
    set(UNINST_DEPS_PREFIX "$ENV{HOME}/.cache/uninst-deps/${UNINST_TRIPLET}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${UNINST_TRIPLET} ${UNINST_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
