#!/bin/bash
# Peak memory of the first (relaunching) process of uninst.exe:
#   bash bench/relaunch/run.sh [build-dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
rounds=${2:-5}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null
cmake --build "$build" --target relaunch_bench >/dev/null
set +eu  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -eu
# The prefix reaches the build folder as drive Y: (scripts/wine-env.sh).
wine "$build/bench/relaunch/relaunch_bench.exe" 'Y:\app\uninst.exe' "$rounds"
