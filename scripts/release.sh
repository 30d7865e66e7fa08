#!/usr/bin/env bash
# The release a publisher ships: uninst.exe optimised, stripped and signed,
# its debug information in uninst.debug beside it (in build-release/out
# unless --out says otherwise). The options (servers, skin, version texts,
# certificate) are checked before anything is built; see
#   bash scripts/release.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."

for argument in "$@"; do
    case $argument in -h|--help) exec python3 scripts/release.py --help ;; esac
done
bash scripts/setup-apt.sh >/dev/null
python3 scripts/release.py --check-only "$@"
bash scripts/build-deps.sh
exec python3 scripts/release.py "$@"
