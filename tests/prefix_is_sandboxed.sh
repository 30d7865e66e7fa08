#!/usr/bin/env bash
# The test prefix must not reach this machine's own files: tests delete on
# purpose. Fails when a drive letter other than C: and Y: (the build folder)
# leads out of the prefix (a test may map a folder of drive C: to a letter of
# its own for a while), when Y: leads anywhere but the build folder, or when a
# link anywhere on drive C:, at any depth, leads out of the prefix.
set -u
build=$1
prefix=${WINEPREFIX:?WINEPREFIX is not set}
status=0
for link in "$prefix"/dosdevices/*:; do
    [ -e "$link" ] || [ -L "$link" ] || continue
    case "${link##*/}" in
        c:) ;;
        y:) [ "$(readlink -f "$link")" = "$(readlink -f "$build")" ] || { echo "Y: leads to $(readlink -f "$link")"; status=1; } ;;
        *) case "$(readlink -f "$link")" in
               "$prefix"/drive_c/*) ;;
               *) echo "drive ${link##*/} leads to $(readlink -f "$link")"; status=1 ;;
           esac ;;
    esac
done
while read -r link; do
    case "$(readlink -f "$link")" in "$prefix"/*) ;; *) echo "$link leads out of the prefix"; status=1 ;; esac
done < <(find "$prefix/drive_c" -type l 2>/dev/null)
# And what a Windows program sees: no Unix root behind Z:.
if wine cmd.exe /c "if exist Z:\\bin (exit 1) else (exit 0)" </dev/null >/dev/null 2>&1; then :; else
    echo "a Windows program sees the Unix root as Z:"; status=1
fi
[ $status -eq 0 ] && echo "the prefix reaches only itself and the build folder"
exit $status
