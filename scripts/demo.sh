#!/usr/bin/env bash
# The main job: builds uninst.exe, creates a sample installation under Wine
# and runs the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-apt.sh
bash scripts/build-deps.sh
build=${UNINST_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake >/dev/null
cmake --build "$build" -j "$(nproc)"
source scripts/wine-env.sh "$build"
python3 scripts/demo.py --build "$build"
