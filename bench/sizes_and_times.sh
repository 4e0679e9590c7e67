#!/usr/bin/env bash
# The figures of the guide's "Sizes and times" and of the README, one claim a
# command, each run with the machine's load before and after it (the
# benchmarks' times move with the load):
#
#   bench/sizes_and_times.sh [-b build folder] CLAIM ...
#
# Claims (the row of the table each measures):
#   program         the whole program, headless: demonstration data, 2,000 x 20
#                   classic and Gaussian (bench/program_runs.sh)
#   small           2,000 x 20, 8 clusters: whole runs classic and Gaussian on
#                   0 / 8 / 32 slave threads, the first result, the peers
#   large-classic   20,000 x 100 (2 % missing), 30 clusters, classic: its
#                   evaluation, k-means, local search, mutation, member
#                   distances, the whole run with 32 slave threads, the peers
#   large-gaussian  the same, Gaussian: evaluation, assignment pass, density
#                   line, local search, the whole run capped at 60 s with 32
#                   slave threads; 20,000 x 100 complete to the stop rule
#                   (several minutes); the peers on both files
#   tall            200,000 x 20 (2 % missing), 20 clusters, classic, 32 slave
#                   threads, to the stop rule (several minutes), and the peers
#   generations     generations of 16 members on 20,000 x 100, 200,000 x 20,
#                   20,000 x 20 and 2,000 x 20 with 0 / 8 / 16 / 32 slave
#                   threads, the same generations for each
#   memory          peak memory of initialisation and two generations, and of
#                   the whole program's run of 200,000 x 20 to the stop rule
#                   with 16, 32 and 64 slave threads (several minutes each)
#   read            reading the dataset files of 20,000 x 511 and 200,000 x 20
#   prepare         loading and preparing them
#   tree            the experiment tree against the median linkage (needs
#                   python3-scipy), and its 500 x 20,000 case on 8 and 1 threads
#   repaint         the result window's repaint at a new best solution and
#                   between two, on 2,000 x 20 and 20,000 x 100
#   comparison      a 200,000-gene classification added beside eight others,
#                   a 1 MB gene list pasted
#   publish         a 20,000-gene web site and the full-size heat-map export
#   all             every claim above in turn
#
# The peers need Debian's python3-sklearn (and python3-scipy for the tree).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = "-b" ]; then
  build="$2"
  shift 2
fi
[ $# -gt 0 ] || { sed -n '2,39p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
bench="$PWD/$build/bench"
[ -x "$bench/zm_write_bench_data" ] || { echo "build the benchmarks first (cmake --build $build)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3

load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"; }
# data <names...>: the datasets, written once.
data() {
  local name missing=()
  for name in "$@"; do [ -f "$work/$name" ] || missing+=("$name"); done
  [ ${#missing[@]} -eq 0 ] || "$bench/zm_write_bench_data" "$work" "${missing[@]}" >/dev/null
}
# run <program> <filter>: one benchmark program on the benchmarks matching
# the filter, counters as a table.
run() { "$bench/$1" --benchmark_filter="$2" --benchmark_counters_tabular=true 2>&1 | grep -v '^\*\*\*WARNING'; }
peers() {
  data "$@"
  "$python" bench/peers.py "$work" "$@"
}

claim() {
  case "$1" in
  program) bench/program_runs.sh "$build" 0 ;;
  small)
    run zm_bench_run 'wholerun/small_|firstresult/small_'
    run zm_bench_mixture 'mixturerun'
    run zm_bench_cluster 'run50generations'
    peers 2000x20_k8.csv ;;
  large-classic)
    run zm_bench_cluster 'fullevaluation|kmeansfromseeds|evaluationwithlocalsearch|mutation'
    run zm_bench_prep 'memberdistances'
    run zm_bench_run 'wholerun/large_classic/32'
    peers 20000x100_k30_na20.csv ;;
  large-gaussian)
    run zm_bench_mixture 'mixtureevaluation|fastpass|densityline|evaluationwithlocalsearch'
    run zm_bench_run 'wholerun/large_gaussian/32|wholerun/large_gaussian_complete/32'
    peers 20000x100_k30_na20.csv 20000x100_k30.csv ;;
  tall)
    run zm_bench_run 'wholerun/tall_classic'
    run zm_bench_cluster 'linescanmerge'
    peers 200000x20_k20_na20.csv ;;
  generations) run zm_bench_threads 'generationsof16members' ;;
  memory)
    run zm_bench_threads 'peakmemory'
    bench/whole_run_memory.sh "$build" ;;
  read) run zm_bench_dataset 'readdataset' ;;
  prepare) run zm_bench_prep 'loadandprepare' ;;
  tree)
    "$python" bench/tree_peer.py "$build"
    run zm_bench_tree 'BM_ComputeTree/500/20000/0/0/' ;;
  repaint) run zm_bench_resultwin 'fullrepaint|statusrepaint' ;;
  comparison) run zm_bench_comparison '.' ;;
  publish)
    run zm_bench_publish_site '.'
    run zm_bench_heatmap '.' ;;
  *) echo "no claim is named $1" >&2; return 2 ;;
  esac
}

claims=("$@")
[ "${claims[0]}" = all ] && claims=(program small large-classic large-gaussian tall generations memory read prepare tree repaint comparison
  publish)
for c in "${claims[@]}"; do
  echo "== $c"
  load
  claim "$c"
  load
done
