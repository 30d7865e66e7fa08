#!/bin/bash
# Runs the statistics-submission benchmark under Wine:
#   bash bench/stats/run.sh [build-dir]
cd "$(dirname "$0")/../.." || exit 1
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target stats_bench || exit 1
# Not under `set -e`: the environment script's wineserver start fails
# harmlessly when a server is already running.
source scripts/wine-env.sh "$build"
wine "$build/bench/stats/stats_bench.exe"
