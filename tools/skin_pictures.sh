#!/bin/bash
# Pictures of the uninstall wizard's four pages at 100 %, then at 150 % and
# 200 % (files ending _150, _200), with their control lists:
#   bash tools/skin_pictures.sh [build-dir] [output-dir] [program carrying the skin | skin folder]
# The skin and the font are taken from uninst.exe unless another program
# carrying ZIPRES 101 and FONTRES 103 is named. A skin folder (layouts/,
# image/, image@1.5x/, image@2x/, as skin/samples/slate) is checked and built
# into an archive first, and shown with uninst.exe's font. Runs under Wine
# with an Xvfb display (scripts/wine-env.sh sets both up).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
out=${2:-$build/skin-pictures}
carrier=${3:-$build/app/uninst.exe}
skin_dir=
if [ -n "${3:-}" ] && [ -d "$3" ]; then
    skin_dir=$3
    carrier=$build/app/uninst.exe
fi
cmake -S . -B "$build" -DUNINST_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" --target skin_pictures >/dev/null
if [ -z "${3:-}" ] || [ -n "$skin_dir" ]; then
    cmake --build "$build" --target uninst >/dev/null || echo "uninst.exe did not build; using the one there is" >&2
fi
set +e  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -e
# The prefix reaches only the build folder: the tool writes there and the
# pictures are copied out afterwards; a carrier from elsewhere is copied in.
stage="$build/skin-pictures.stage"
rm -rf "$stage"; mkdir -p "$stage" "$out"
cp "$carrier" "$stage/carrier.exe"
archive=()
if [ -n "$skin_dir" ]; then
    python3 skin/build_skin.py --out "$build/skin-pictures.zip" --from-dir "$skin_dir" --work "$build/skin/work"
    archive=(--archive "$(winepath -w "$build/skin-pictures.zip")")
fi
for dpi in "" 144 192; do
    wine "$build/tools/skin_pictures/skin_pictures.exe" "${archive[@]}" "$(winepath -w "$stage/carrier.exe")" \
        "$(winepath -w "$stage")" $dpi
done
rm -f "$stage/carrier.exe" "$build/skin-pictures.zip"
cp "$stage"/* "$out"/
rm -rf "$stage"
