#!/bin/bash
# Runs a statistics benchmark under Wine:
#   bash bench/stats/run.sh [build-dir]         the cost of one submission
#   bash bench/stats/run.sh [build-dir] reply   a 300 MB reply from a server
cd "$(dirname "$0")/../.." || exit 1
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
bench=stats_bench
[ "$2" = reply ] && bench=stats_reply_bench
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target "$bench" || exit 1
# Not under `set -e`: the environment script's wineserver start fails
# harmlessly when a server is already running.
source scripts/wine-env.sh "$build"
wine "$build/bench/stats/$bench.exe"
