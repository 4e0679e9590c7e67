#!/usr/bin/env bash
# The largest whole run, 200,000 genes x 20 experiments in 20 clusters with
# 2 % missing values, beside its peer on the same file:
#   1. the peer (peers.py, one core): the best of 10 and of 100 k-means++
#      starts and the time they take;
#   2. the engine's whole run to the stop rule (zm_bench_run, 32 slave
#      threads): the time at which its best first reaches the peer's best of
#      10 starts (reached_s), the whole time (wall_s), its own clock against
#      the wall clock (clock_lag_pct, best_lag_pct);
#   3. the program as a user runs it headless (load, run, save, quit) with
#      16, 32 and 64 slave threads (whole_run_memory.sh): the wall time and
#      the peak memory of the whole process (/usr/bin/time).
# The load is printed before each step: other work on the machine shows in
# every figure.  Run by hand after a build (about half an hour):
#   bench/tall_run.sh [build folder] [slave counts of step 3, default "16 32 64"]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
counts="${2:-16 32 64}"
program="$PWD/$build/frontend/zelmarinth"
writer="$PWD/$build/bench/zm_write_bench_data"
runbench="$PWD/$build/bench/zm_bench_run"
for tool in "$program" "$writer" "$runbench"; do
  [ -x "$tool" ] || { echo "build zelmarinth, zm_write_bench_data and zm_bench_run first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$writer" "$work" >/dev/null
data="$work/200000x20_k20_na20.csv"

echo "== peer, one core (load: $(cut -d' ' -f1-3 /proc/loadavg))"
/usr/bin/python3 bench/peers.py --kmeans-starts=10,100 "$work" "$data" | tee "$work/peer.txt"
target=$(awk '/KMeans +10 starts/ { for (i = 1; i <= NF; ++i) if ($i == "criterion") print $(i + 1) }' "$work/peer.txt")
[ -n "$target" ] || { echo "no criterion from the peer" >&2; exit 1; }

echo "== engine, 32 slave threads, target $target (load: $(cut -d' ' -f1-3 /proc/loadavg))"
ZM_BENCH_TARGET="$target" "$runbench" --benchmark_filter='wholerun/tall_classic/32/' --benchmark_counters_tabular=true

ZM_BENCH_DATA="$work" bench/whole_run_memory.sh "$build" "$counts"
echo "== done (load: $(cut -d' ' -f1-3 /proc/loadavg))"
