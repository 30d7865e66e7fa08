#!/usr/bin/env bash
# The main job: builds uninst.exe, creates a sample installation under Wine
# and runs the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${UNINST_BUILD_DIR:-build}
source scripts/wine-env.sh "$build"
python3 scripts/demo.py --build "$build"
