#!/bin/bash
# Runs the benchmark of the search for programs in the way under Wine:
#   bash bench/programs_in_the_way/run.sh [build-dir] [processes handles-each]
# Without the two numbers: many handles (10 processes holding 400 file handles
# each), then many processes (100 holding 20 each).
cd "$(dirname "$0")/../.." || exit 1
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target programs_in_the_way_bench || exit 1
# Not under `set -e`: the environment script's wineserver start fails
# harmlessly when a server is already running.
source scripts/wine-env.sh "$build"
bench="$build/bench/programs_in_the_way/programs_in_the_way_bench.exe"
# Other work on the machine slows the figures: say how loaded it was.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
if [ $# -ge 3 ]; then
    wine "$bench" "$2" "$3"
else
    wine "$bench" 10 400 && wine "$bench" 100 20
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
