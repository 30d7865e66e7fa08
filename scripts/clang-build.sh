#!/usr/bin/env bash
# Builds uninst.exe a second time, with Debian's clang for the same target
# (GCC's libstdc++ and the mingw-w64 libraries, the dependency cache of the
# GCC build), every warning an error: nothing that only one compiler takes
# creeps into the program. Part of scripts/test.sh.
#   bash scripts/clang-build.sh [build folder] [cmake options...]
# The folder defaults to build-clang; UNINST_CLANG_TARGETS names what to
# build (default: uninst).
set -euo pipefail
cd "$(dirname "$0")/.."

# A folder given is taken from where the command was started.
build=build-clang
if [ $# -gt 0 ]; then
    build=$(cd "$OLDPWD" && realpath -m "$1")
    shift
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw-clang.cmake \
    -DUNINST_BUILD_TESTS=OFF -DUNINST_BUILD_BENCHES=OFF -DUNINST_BUILD_TOOLS=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON --no-warn-unused-cli "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "${UNINST_BUILD_JOBS:-6}" --target ${UNINST_CLANG_TARGETS:-uninst}
