# Source this file: sets up the Wine prefix and the X display for a build
# folder (default: build), creating the prefix and starting Xvfb and a
# persistent wineserver if they are not there yet.
#   source scripts/wine-env.sh [build-dir]
_uninst_build=$(cd "${1:-build}" 2>/dev/null && pwd || echo "$PWD/${1:-build}")
export WINEPREFIX="$_uninst_build/wineprefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export UNINST_DISPLAY_NUM=${UNINST_DISPLAY_NUM:-97}

# The screen holds the wizard's window whole at 200 % (1600 x 990), so that
# pictures of it at that scale can be read back from the screen entire.
if ! xdpyinfo -display ":$UNINST_DISPLAY_NUM" >/dev/null 2>&1; then
    Xvfb ":$UNINST_DISPLAY_NUM" -screen 0 2048x1536x24 -nolisten tcp >/dev/null 2>&1 &
    for _i in $(seq 50); do xdpyinfo -display ":$UNINST_DISPLAY_NUM" >/dev/null 2>&1 && break; sleep 0.1; done
fi
export DISPLAY=":$UNINST_DISPLAY_NUM"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# Tests delete on purpose, so the prefix must not reach this machine's own
# files: Wine's Z: drive (the Unix root) and every other drive letter but C:
# go, the profile folders Wine links to the home folder become real folders,
# and Y: is the build folder alone, where the test programs and their inputs
# are. Done on every use, so that an older prefix is made safe as well.
# Links are looked for at every depth of drive C: a new prefix has one seven
# levels below the users folder (the roaming Templates folder).
_uninst_sandbox_prefix() {
    local link target
    for link in "$WINEPREFIX"/dosdevices/*:; do
        [ -L "$link" ] || continue
        case "${link##*/}" in c:) ;; *) rm -f "$link" ;; esac
    done
    ln -s "$_uninst_build" "$WINEPREFIX/dosdevices/y:"
    find "$WINEPREFIX/drive_c" -type l 2>/dev/null | while read -r link; do
        target=$(readlink -f "$link" || true)
        case "$target" in "$WINEPREFIX"/*) continue ;; esac
        rm -f "$link" && mkdir -p "$link"
    done
    if [ -e "$WINEPREFIX/dosdevices/z:" ] || find "$WINEPREFIX/drive_c" -type l 2>/dev/null \
            | while read -r link; do case "$(readlink -f "$link")" in "$WINEPREFIX"/*) ;; *) echo "$link" ;; esac; done \
            | grep -q .; then
        echo "wine-env: the prefix $WINEPREFIX still reaches outside itself" >&2
        return 1
    fi
}
_uninst_sandbox_prefix || return 1 2>/dev/null || exit 1
# A persistent server saves a second on every program start. The first
# program of a prefix starts Wine's background services; they are started
# here with their output sent nowhere, or they would hold the first test's
# output pipe open and that test would never seem to end.
wineserver -p >/dev/null 2>&1 || true  # already running: fine
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
unset -f _uninst_sandbox_prefix
unset _uninst_build _i
