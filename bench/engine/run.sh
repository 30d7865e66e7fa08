#!/bin/bash
# The uninstall engine's walk against the floor of this platform, on the same
# trees in the same Wine prefix:
#   bash bench/engine/run.sh [build-dir] [rounds] [calls]
# Trees of 20,000 small files in 2,000 folders (100 packs of 19 parts plus
# the packs themselves, 10 files each) are written natively into drive_c and
# removed by the worker (engine), by a plain delete loop (floor), once by
# Wine's "cmd /c rd /s /q" and once by native "rm -rf"; medians of the rounds.
# Then the engine's peak memory with 100,000 files against 20,000.
# With "calls": instead, what each system call of the walk costs per file
# (walk_calls_bench), every sequence once a round on a tree of 10,000 files.
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
rounds=${2:-5}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null || exit 1
cmake --build "$build" --target engine_bench walk_calls_bench >/dev/null || exit 1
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

# Processor milliseconds the wineserver of this prefix has used so far: each
# call of a walk is a request to it, so its share belongs to the walk's cost.
# Processor time moves less with the load of the machine than wall time.
server_dir="server-$(stat -c %D "$WINEPREFIX")-$(printf '%x' "$(stat -c %i "$WINEPREFIX")")"
server_pid=""
for pid in $(pgrep wineserver); do
    case "$(readlink "/proc/$pid/cwd")" in */"$server_dir") server_pid=$pid ;; esac
done
ticks=$(getconf CLK_TCK)
server_cpu_ms() {
    [ -n "$server_pid" ] && awk -v t="$ticks" '{print ($14 + $15) * 1000 / t}' "/proc/$server_pid/stat" || echo 0
}

# run <program> <mode> <tree>: sets out (the program's report) and cpu (its
# processor time and the server's, in ms).
run() {
    local before
    before=$(server_cpu_ms)
    out=$(wine "$1" "$2" "C:\\engine-bench\\$3")
    cpu=$(awk -v p="$(echo "$out" | field cpu-ms)" -v a="$before" -v b="$(server_cpu_ms)" 'BEGIN {print p + b - a}')
}

if [ "$3" = calls ]; then
    calls="$build/bench/engine/walk_calls_bench.exe"
    sequences="by-path delete-on-open unjudged id-only name-only object-name id-then-name all-in-one"
    declare -A figures
    for round in $(seq "$rounds"); do
        for sequence in $sequences; do
            make_tree calls 50
            run "$calls" "$sequence" calls
            echo "round $round: $(echo "$out" | head -2 | tr '\n' ' ')cpu-ms=$cpu"
            figures[$sequence:cpu-ms]+="$cpu "
            for pair in $(echo "$out" | head -2 | tr ' ' '\n' | grep -- '-us='); do
                figures[$sequence:${pair%%=*}]+="${pair#*=} "
            done
        done
    done
    echo "medians over $rounds rounds: microseconds per file of each call, processor ms of program and wineserver (load: $(cut -d' ' -f1-3 /proc/loadavg)):"
    for sequence in $sequences; do
        line="$sequence:"
        for step in open-us query-us second-query-us dispose-us close-us delete-by-path-us per-file-us count-us cpu-ms; do
            key="$sequence:$step"
            [ -n "${figures[$key]}" ] || continue
            line+=" $step=$(printf '%s\n' ${figures[$key]} | median)"
        done
        echo "$line"
    done
    rm -rf "$base"
    exit 0
fi

engine_runs=(); floor_runs=(); empty_runs=(); answers=()
engine_cpu=(); floor_cpu=(); empty_cpu=(); empty_floor_cpu=()
for round in $(seq "$rounds"); do
    make_tree floor 100
    run "$exe" floor floor
    floor_runs+=("$(echo "$out" | field ms)"); floor_cpu+=("$cpu")
    make_tree engine 100
    run "$exe" engine engine
    engine_runs+=("$(echo "$out" | field ms)"); engine_cpu+=("$cpu")
    answers+=("$(echo "$out" | field longest-answer-ms)")
    echo "round $round: floor ${floor_runs[-1]} ms (cpu ${floor_cpu[-1]}), engine ${engine_runs[-1]} ms (cpu ${engine_cpu[-1]}) ($(echo "$out" | head -1 | cut -d' ' -f3-)), load $(cut -d' ' -f1 /proc/loadavg)"
    make_tree empty 0
    run "$exe" engine empty
    empty_runs+=("$(echo "$out" | field ms)"); empty_cpu+=("$cpu")
    make_tree empty-floor 0
    run "$exe" floor empty-floor
    empty_floor_cpu+=("$cpu")
done
floor=$(printf '%s\n' "${floor_runs[@]}" | median)
engine=$(printf '%s\n' "${engine_runs[@]}" | median)
empty=$(printf '%s\n' "${empty_runs[@]}" | median)
echo "median floor:  $floor ms"
echo "median engine: $engine ms (empty installation: $empty ms)"
awk -v e="$engine" -v z="$empty" -v f="$floor" 'BEGIN {printf "engine less empty / floor: %.3f (target at most 1.2)\n", (e - z) / f}'
floor=$(printf '%s\n' "${floor_cpu[@]}" | median)
engine=$(printf '%s\n' "${engine_cpu[@]}" | median)
empty=$(printf '%s\n' "${empty_cpu[@]}" | median)
empty_floor=$(printf '%s\n' "${empty_floor_cpu[@]}" | median)
echo "median processor time of program and wineserver: floor $floor ms, engine $engine ms (empty: $empty ms, $empty_floor ms)"
awk -v e="$engine" -v z="$empty" -v f="$floor" -v y="$empty_floor" \
    'BEGIN {printf "processor time, each less its empty run, engine / floor: %.3f\n", (e - z) / (f - y)}'
echo "longest wait for the window's answer during a walk: $(printf '%s\n' "${answers[@]}" | sort -n | tail -1) ms (probed every 20 ms)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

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
