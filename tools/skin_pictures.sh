#!/bin/bash
# Pictures of the uninstall wizard's four pages, with their control lists:
#   bash tools/skin_pictures.sh [build-dir] [output-dir]
# Runs under Wine with an Xvfb display (scripts/wine-env.sh sets both up).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/skin-pictures}
cmake --build "$build" --target skin_pictures >/dev/null
cmake --build "$build" --target uninst >/dev/null || echo "uninst.exe did not build; using the one there is" >&2
set +e  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -e
mkdir -p "$out"
wine "$build/tools/skin_pictures/skin_pictures.exe" "$(winepath -w "$build/app/uninst.exe")" "$(winepath -w "$out")"
