#!/bin/bash
# Runs the statistics-submission benchmark under Wine:
#   bash bench/stats/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null
cmake --build "$build" --target stats_bench
source scripts/wine-env.sh "$build"
wine "$build/bench/stats/stats_bench.exe"
