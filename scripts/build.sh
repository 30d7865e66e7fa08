#!/usr/bin/env bash
# Installs what is missing and builds uninst.exe, its tests and tools into
# the build folder (UNINST_BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-apt.sh
bash scripts/build-deps.sh

build=${UNINST_BUILD_DIR:-build}
# The benchmarks and tools are built too, so that none of them falls behind
# the code it measures or pictures.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
    -DUNINST_BUILD_BENCHES=ON -DUNINST_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "${UNINST_BUILD_JOBS:-$(nproc)}"
