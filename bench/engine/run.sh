#!/bin/bash
# The uninstall engine's walk against the floor of this platform, on the same
# trees in the same Wine prefix:
#   bash bench/engine/run.sh [build-dir] [rounds]
# Trees of 20,000 small files in 2,000 folders (100 packs of 19 parts plus
# the packs themselves, 10 files each) are written natively into drive_c and
# removed by the worker (engine), by a plain delete loop (floor), once by
# Wine's "cmd /c rd /s /q" and once by native "rm -rf"; medians of the rounds.
# Then the engine's peak memory with 100,000 files against 20,000.
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
rounds=${2:-5}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target engine_bench >/dev/null || exit 1
source scripts/wine-env.sh "$build"  # before set -e: it tolerates a running wineserver
set -e
exe="$build/bench/engine/engine_bench.exe"
base="$WINEPREFIX/drive_c/engine-bench"
rm -rf "$base"
mkdir -p "$base"

# make_tree <name> <packs>: packs * 20 folders, 10 files each, plus the
# configuration the worker reads (the floor deletes it like any file).
make_tree() {
    python3 - "$base/$1" "$2" <<'PY'
import os, sys
root, packs = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
payload = b"x" * 100
def fill(folder):
    for f in range(10):
        with open(os.path.join(folder, "File%02d.Dat" % f), "wb") as out:
            out.write(payload)
for p in range(packs):
    pack = os.path.join(root, "Pack%04d" % p)
    os.mkdir(pack)
    fill(pack)
    for s in range(19):
        part = os.path.join(pack, "Part%02d" % s)
        os.mkdir(part)
        fill(part)
with open(os.path.join(root, "installedFileList.txt"), "w") as cfg:
    cfg.write("[game]\r\nchsName=BenchGame\r\nenName=EngineBenchGame\r\nGameid=1\r\n"
              "[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/\r\n")
PY
}

field() { sed -n "s/^\(.* \)\{0,1\}$1=\([0-9.]*\).*/\2/p" | head -1; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

engine_runs=(); floor_runs=(); empty_runs=(); answers=()
for round in $(seq "$rounds"); do
    make_tree floor 100
    floor_runs+=("$(wine "$exe" floor 'C:\engine-bench\floor' | field ms)")
    make_tree engine 100
    out=$(wine "$exe" engine 'C:\engine-bench\engine')
    engine_runs+=("$(echo "$out" | field ms)")
    answers+=("$(echo "$out" | field longest-answer-ms)")
    echo "round $round: floor ${floor_runs[-1]} ms, engine ${engine_runs[-1]} ms ($(echo "$out" | head -1 | cut -d' ' -f3-))"
    make_tree empty 0
    empty_runs+=("$(wine "$exe" engine 'C:\engine-bench\empty' | field ms)")
done
floor=$(printf '%s\n' "${floor_runs[@]}" | median)
engine=$(printf '%s\n' "${engine_runs[@]}" | median)
empty=$(printf '%s\n' "${empty_runs[@]}" | median)
echo "median floor:  $floor ms"
echo "median engine: $engine ms (empty installation: $empty ms)"
awk -v e="$engine" -v z="$empty" -v f="$floor" 'BEGIN {printf "engine less empty / floor: %.3f (target at most 1.25)\n", (e - z) / f}'
echo "longest wait for the window's answer during a walk: $(printf '%s\n' "${answers[@]}" | sort -n | tail -1) ms (probed every 20 ms)"

make_tree rd 100
start=$(date +%s.%N); wine cmd /c exit; idle=$(echo "$(date +%s.%N) - $start" | bc)
start=$(date +%s.%N); wine cmd /c rd /s /q 'C:\engine-bench\rd'; stop=$(date +%s.%N)
echo "cmd /c rd /s /q: $(echo "($stop - $start - $idle) * 1000" | bc) ms (less an idle cmd start of $idle s)"
make_tree rm 100
start=$(date +%s.%N); rm -rf "$base/rm"; stop=$(date +%s.%N)
echo "native rm -rf:   $(echo "($stop - $start) * 1000" | bc) ms"

make_tree small 100
small=$(wine "$exe" engine 'C:\engine-bench\small' | field 'peak private KiB')
make_tree large 500
large=$(wine "$exe" engine 'C:\engine-bench\large' | field 'peak private KiB')
echo "peak private memory: $small KiB with 20,000 files, $large KiB with 100,000 files"
awk -v s="$small" -v l="$large" 'BEGIN {printf "100,000 / 20,000: %.3f (target within 10%%)\n", l / s}'
rm -rf "$base"
