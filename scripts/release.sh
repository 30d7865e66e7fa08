#!/usr/bin/env bash
# The release a publisher ships: uninst.exe optimised, stripped and signed,
# its debug information in uninst.debug beside it (in build-release/out
# unless --out says otherwise). The options (servers, skin, version texts,
# certificate) are checked before anything is built; paths in them are taken
# from where the command is started. See
#   bash scripts/release.sh --help
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

for argument in "$@"; do
    case $argument in -h|--help) exec python3 "$here/scripts/release.py" --help ;; esac
done
bash "$here/scripts/setup-apt.sh" >/dev/null
python3 "$here/scripts/release.py" --check-only "$@"
bash "$here/scripts/build-deps.sh"
exec python3 "$here/scripts/release.py" "$@"
