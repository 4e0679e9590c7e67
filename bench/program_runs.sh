#!/usr/bin/env bash
# Times the program as a user runs it headless (load, cluster to the stop
# rule, save and quit) on the demonstration data and on the benchmarks'
# datasets, each with a parameter file of its own: the wall time of the whole
# process, start-up and saving included.  Run by hand after a build:
#   bench/program_runs.sh [build folder] [slave threads]
# The datasets are written by zm_write_bench_data into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
slaves="${2:-0}"
program="$PWD/$build/frontend/zelmarinth"
writer="$PWD/$build/bench/zm_write_bench_data"
[ -x "$program" ] && [ -x "$writer" ] || { echo "build zelmarinth and zm_write_bench_data first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$writer" "$work" >/dev/null
[ -f data/demo.csv ] || python3 data/make_demo.py data/demo.csv
# The demonstration run's parameters, as run.sh gives them.
printf '%s\n' "PARnbrgroups 6" "PARlogfirst Yes" "PARdisttype Pearson Coefficient" \
  "PARgrptype Closest (minimal total variance)" >"$work/params_demo.txt"

# run <label> <dataset> <parameter file>: the program rewrites the parameter
# file it is given, so each run gets a fresh copy.
run() {
  cp "$3" "$work/params.txt"
  local start end status=0
  start=$(date +%s.%N)
  QT_QPA_PLATFORM=offscreen "$program" -r -b "-t$((slaves * 10))" "-q$work/out.csv" "-l$2" @ "-f$work/params.txt" \
    >"$work/log.txt" 2>&1 || status=$?
  end=$(date +%s.%N)
  printf '%-40s %8.2f s  (exit %d, %d slave threads)\n' "$1" "$(awk "BEGIN { print $end - $start }")" "$status" "$slaves"
}

run "demonstration data, 6 clusters" "$PWD/data/demo.csv" "$work/params_demo.txt"
run "2000 x 20, 8 clusters, classic" "$work/2000x20_k8.csv" "$work/params_classic_k8.txt"
run "2000 x 20, 8 clusters, Gaussian" "$work/2000x20_k8.csv" "$work/params_gaussian_k8.txt"
