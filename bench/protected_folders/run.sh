#!/bin/bash
# The start-up check of the installation folder, in new processes:
#   bash bench/protected_folders/run.sh [build-dir] [rounds]
# Each round starts the benchmark once on an allowed game folder of drive C:
# and prints its first check (what the program pays at start-up) and the
# median of later checks in the same process; then the medians of the rounds.
cd "$(dirname "$0")/../.." || exit 1
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
rounds=${2:-5}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target protected_folders_bench >/dev/null || exit 1
# Not under `set -e`: the environment script's wineserver start fails
# harmlessly when a server is already running.
source scripts/wine-env.sh "$build"
exe="$build/bench/protected_folders/protected_folders_bench.exe"
mkdir -p "$WINEPREFIX/drive_c/Games/Bench Game"
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
firsts=(); laters=()
for round in $(seq "$rounds"); do
    out=$(wine "$exe" 'C:\Games\Bench Game')
    echo "round $round: $out"
    firsts+=("$(echo "$out" | field first-ms)")
    laters+=("$(echo "$out" | field median-ms)")
done
echo "median first check (start-up): $(printf '%s\n' "${firsts[@]}" | median) ms"
echo "median later check:            $(printf '%s\n' "${laters[@]}" | median) ms"
rm -rf "$WINEPREFIX/drive_c/Games/Bench Game"
rmdir "$WINEPREFIX/drive_c/Games" 2>/dev/null || true
