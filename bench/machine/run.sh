#!/bin/bash
# Runs the machine-information benchmark under Wine:
#   bash bench/machine/run.sh [build-dir]
set -e
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target machine_bench
source scripts/wine-env.sh "$build"
wine "$build/bench/machine/machine_bench.exe"
