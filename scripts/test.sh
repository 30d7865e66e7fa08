#!/usr/bin/env bash
# Installs what is missing, builds uninst.exe and its tests, and runs every
# test under Wine in a fresh prefix (Xvfb for the tests that open windows).
#   bash scripts/test.sh [ctest arguments...]
# Without arguments every test runs except those labelled "slow" (the
# 5,000-undeletable-files uninstall, minutes long under Wine); run those
# with `bash scripts/test.sh -L slow`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
build=${UNINST_BUILD_DIR:-build}

# Every run starts from a prefix nobody has touched.
WINEPREFIX="$PWD/$build/wineprefix" wineserver -k 2>/dev/null || true
rm -rf "$build/wineprefix"
source scripts/wine-env.sh "$build"

[ $# -gt 0 ] || set -- -LE slow
status=0
(cd "$build" && ctest --output-on-failure -j "${UNINST_TEST_JOBS:-4}" "$@") || status=$?
wineserver -k 2>/dev/null || true
exit $status
