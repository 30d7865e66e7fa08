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
# The program once more with clang, warnings as errors (its own build folder).
clang_status=0
bash scripts/clang-build.sh "$build-clang" || clang_status=$?

# Every run starts from a prefix nobody has touched.
WINEPREFIX="$PWD/$build/wineprefix" wineserver -k 2>/dev/null || true
rm -rf "$build/wineprefix"
source scripts/wine-env.sh "$build"

[ $# -gt 0 ] || set -- -LE slow
status=0
(cd "$build" && ctest --output-on-failure -j "${UNINST_TEST_JOBS:-4}" "$@") || status=$?

# Under heavy load Wine itself has been seen to stall for good (a WMI query
# or a program start that never returns, until the wineserver restarts).
# Failed programs run once more, alone, after Wine has been restarted; both
# runs stay in the output, and a program that fails again fails the run.
# UNINST_TEST_NO_RERUN=1 turns this off.
if [ $status -ne 0 ] && [ -z "${UNINST_TEST_NO_RERUN:-}" ]; then
    echo "test.sh: failed programs run once more after a restart of Wine:" \
         "$(tr '\n' ' ' < "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    source scripts/wine-env.sh "$build"
    status=0
    (cd "$build" && ctest --output-on-failure --rerun-failed) || status=$?
fi
wineserver -k 2>/dev/null || true
if [ $clang_status -ne 0 ]; then
    echo "test.sh: the clang build of the program failed (above, before the tests)" >&2
    [ $status -ne 0 ] || status=$clang_status
fi
exit $status
