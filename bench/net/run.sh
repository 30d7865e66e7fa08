#!/bin/bash
# Figures of the HTTP transport under Wine:
#   bash bench/net/run.sh [build-dir] [round trips]
# 1. PostWithTimeouts against Debian's curl program: one loopback server (in
#    the Windows benchmark process) answers both. Each client is measured per
#    request inside one warm process: curl is given all the transfers in one
#    run and reports each one's %{time_total}; the benchmark times each
#    PostWithTimeouts call (handle created, transfer, handle released). The
#    server closes every connection, so each request of either client opens a
#    new one. The first five requests of each are left out. The same exchange
#    over bare blocking Winsock shows what Wine's sockets cost by themselves.
# 2. The data-send client idle for 10 s: its process CPU time.
# 3. 1,000 DataSend requests queued at once.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${1:-build}")  # Wine reaches the build folder only by an absolute path
count=${2:-200}
cmake -S . -B "$build" -DUNINST_BUILD_BENCHES=ON >/dev/null
cmake --build "$build" --target net_bench >/dev/null
set +eu  # the environment script tolerates failures of its own steps
source scripts/wine-env.sh "$build"
set -eu
exe="$build/bench/net/net_bench.exe"

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int(NR / 2) + 1] }'; }

coproc BENCH { wine "$exe" roundtrip "$count" 2>&1; }
read -r _ port <&"${BENCH[0]}"
read -r _ body <&"${BENCH[0]}"
port=${port%$'\r'}  # Windows line ends
body=${body%$'\r'}
args=(-s -d "$body" -w '%{time_total}\n')
for _ in $(seq $((count + 5))); do args+=(-o /dev/null "http://127.0.0.1:$port/submit"); done
curl_ms=$(curl "${args[@]}" | tail -n +6 | awk '{ printf "%.6f\n", $1 * 1000 }' | median)
echo "Debian curl ($(curl --version | head -1 | cut -d' ' -f2)): $count round trips, median $curl_ms ms"
echo go >&"${BENCH[1]}"
read -r ours <&"${BENCH[0]}"
ours=${ours%$'\r'}
echo "$ours"
echo bare >&"${BENCH[1]}"
read -r bare <&"${BENCH[0]}"
echo "${bare%$'\r'}"
echo stop >&"${BENCH[1]}"
wait "$BENCH_PID" || true
ours_ms=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$ours")
awk -v a="$ours_ms" -v b="$curl_ms" 'BEGIN { printf "ratio PostWithTimeouts / curl: %.2f (target: at most 1.5)\n", a / b }'

wine "$exe" idle 10
wine "$exe" queue 1000
