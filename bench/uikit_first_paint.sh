#!/bin/bash
# Start-to-first-paint of the skinned window against a minimal Win32 window,
# at 100 % and with the screen at 150 % and 200 % (144 and 192 dpi):
#   bash bench/uikit_first_paint.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null
cmake --build "$build" --target uikit_first_paint_bench >/dev/null
set +e  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -e
cd "$build"  # a folder the prefix reaches, to start Wine in
for dpi in 96 144 192; do
    wine "$build/bench/uikit_first_paint/uikit_first_paint_bench.exe" "${2:-9}" $dpi
done
