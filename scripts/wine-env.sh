# Source this file: sets up the Wine prefix and the X display for a build
# folder (default: build), creating the prefix and starting Xvfb and a
# persistent wineserver if they are not there yet.
#   source scripts/wine-env.sh [build-dir]
_uninst_build=$(cd "${1:-build}" 2>/dev/null && pwd || echo "$PWD/${1:-build}")
export WINEPREFIX="$_uninst_build/wineprefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export UNINST_DISPLAY_NUM=${UNINST_DISPLAY_NUM:-97}

if ! xdpyinfo -display ":$UNINST_DISPLAY_NUM" >/dev/null 2>&1; then
    Xvfb ":$UNINST_DISPLAY_NUM" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    for _i in $(seq 50); do xdpyinfo -display ":$UNINST_DISPLAY_NUM" >/dev/null 2>&1 && break; sleep 0.1; done
fi
export DISPLAY=":$UNINST_DISPLAY_NUM"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# A persistent server saves a second on every program start. The first
# program of a prefix starts Wine's background services; they are started
# here with their output sent nowhere, or they would hold the first test's
# output pipe open and that test would never seem to end.
wineserver -p >/dev/null 2>&1
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
unset _uninst_build _i
