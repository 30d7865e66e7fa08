#!/usr/bin/env bash
# The main job: builds uninst.exe, creates a sample installation under Wine
# and uninstalls it through the wizard, clicked through automatically, with
# local statistics and survey servers on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${UNINST_BUILD_DIR:-build}
# The wizard shows on the caller's display when there is one, else on the
# Xvfb display the environment script starts.
own_display=${DISPLAY:-}
source scripts/wine-env.sh "$build"
if [ -n "$own_display" ] && xdpyinfo -display "$own_display" >/dev/null 2>&1; then
    export DISPLAY=$own_display
fi
python3 scripts/demo.py --build "$build"
