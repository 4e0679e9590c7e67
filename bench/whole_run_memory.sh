#!/usr/bin/env bash
# The program as a user runs it headless on 200,000 genes x 20 experiments
# (20 clusters, 2 % missing values): load, run to the stop rule, save, quit,
# once per slave-thread count, the run thread working too (-t<slaves>1).
# Prints per run the wall time, the peak memory of the whole process
# (/usr/bin/time's maximum resident set, MiB) and a digest of the saved
# result file (the same for every count), with the load before each run.
#   bench/whole_run_memory.sh [build folder] [slave counts, default "16 32 64"]
# A folder of data written by zm_write_bench_data may be given in
# ZM_BENCH_DATA (tall_run.sh passes its own); otherwise the data are written.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
counts="${2:-16 32 64}"
program="$PWD/$build/frontend/zelmarinth"
writer="$PWD/$build/bench/zm_write_bench_data"
for tool in "$program" "$writer"; do
  [ -x "$tool" ] || { echo "build zelmarinth and zm_write_bench_data first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory (Debian: time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
datadir="${ZM_BENCH_DATA:-}"
if [ -z "$datadir" ]; then
  datadir="$work"
  "$writer" "$work" >/dev/null
fi
data="$datadir/200000x20_k20_na20.csv"

for slaves in $counts; do
  echo "== program, -t${slaves}1 (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  cp "$datadir/params_classic_k20.txt" "$work/params.txt"
  rm -f "$work/out.csv"
  start=$(date +%s.%N)
  status=0
  QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" "$program" -r -b "-t${slaves}1" \
    "-q$work/out.csv" "-l$data" @ "-f$work/params.txt" >"$work/log.txt" 2>&1 || status=$?
  end=$(date +%s.%N)
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  digest=$( [ -f "$work/out.csv" ] && md5sum <"$work/out.csv" | cut -c1-16 || echo none)
  printf '%d slave threads: %8.1f s, peak %.0f MiB, result %s (exit %d)\n' "$slaves" \
    "$(awk "BEGIN { print $end - $start }")" "$(awk "BEGIN { print $peak / 1024 }")" "$digest" "$status"
done
echo "== done (load: $(cut -d' ' -f1-3 /proc/loadavg))"
