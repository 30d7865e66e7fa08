#!/bin/bash
# The release's size, start and page-1 memory beside the floor (a minimal
# window program that relaunches itself once), as ratios:
#   bash bench/release/run.sh [build-dir] [release uninst.exe] [runs]
# The release defaults to build-release/out/uninst.exe (scripts/release.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
release=$(realpath -m "${2:-build-release/out/uninst.exe}")
[ -f "$release" ] || { echo "no release at $release: bash scripts/release.sh first" >&2; exit 2; }
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null
cmake --build "$build" --target release_bench >/dev/null
# The test prefix reaches the build folder only: the release is copied in,
# byte for byte, and the floor stripped as the release is.
input="$build/bench/release/input"
mkdir -p "$input"
cp "$release" "$input/uninst.exe"
i686-w64-mingw32-strip --strip-all -o "$input/floor.exe" "$build/bench/release/release_floor_window.exe"
set +e  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -e
cd "$build"  # a folder the prefix reaches
wine "$build/bench/release/release_bench.exe" "$(winepath -w "$input/uninst.exe")" "$(winepath -w "$input/floor.exe")" \
    "${3:-9}"
