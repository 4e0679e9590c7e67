#!/usr/bin/env bash
# Fuzzes one reader's harness for a while:
#   tools/fuzz.sh NAME MINUTES [JOBS]
# NAME is a harness of tests/fuzz (dataset, zmg, help_frames, ...; without
# arguments the list is printed).  Builds build-fuzz (clang, AddressSanitizer
# + UndefinedBehaviorSanitizer), then runs fuzz_NAME on JOBS processes
# (default 1) over a working corpus in build-fuzz/fuzzing/NAME, seeded from
# tests/fuzz/corpus/NAME (which it leaves as it is).  What it finds is
# written to build-fuzz/fuzzing/NAME/findings/; an input worth keeping goes
# into the seed corpus by hand, once the reader is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ $# -lt 2 ]; then
  echo "usage: $0 NAME MINUTES [JOBS]" >&2
  echo "harnesses: $(cd tests/fuzz && ls *_fuzz.cpp | sed 's/_fuzz.cpp//' | tr '\n' ' ')" >&2
  exit 2
fi
name=$1 minutes=$2 jobs=${3:-1}
[ -f "tests/fuzz/${name}_fuzz.cpp" ] || { echo "no harness tests/fuzz/${name}_fuzz.cpp" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZM_FUZZ=ON -DZM_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz -j "${ZM_JOBS:-6}" --target "fuzz_$name"

work=build-fuzz/fuzzing/$name
mkdir -p "$work/corpus" "$work/findings"
cd "$work"
# Each job gets its own log (fuzz-N.log); the memory limit keeps a reader
# that allocates by a count it was told from taking the machine.
args=(-max_total_time=$((minutes * 60)) -rss_limit_mb=4096 -timeout=30
      -artifact_prefix=findings/ -print_final_stats=1)
[ "$jobs" -gt 1 ] && args+=(-jobs="$jobs" -workers="$jobs")
UBSAN_OPTIONS=print_stacktrace=1 "$root/build-fuzz/tests/fuzz/fuzz_$name" "${args[@]}" \
  corpus "$root/tests/fuzz/corpus/$name"
