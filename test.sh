#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, then the tests again
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests
# under ThreadSanitizer, and the engine built with clang (its tests and the
# replay of every reader's fuzz corpus, under both sanitizers).
#   ./test.sh          all four builds
#   ./test.sh quick    the plain build only
set -euo pipefail
cd "$(dirname "$0")"

source tools/ensure_packages.sh

# Tests run one per core; compiles as many as the free memory holds.
source tools/build_settings.sh
export jobs=${ZM_JOBS:-$cores}
export buildjobs
mode=${1:-all}

build_and_test() {
  local dir=$1 sanitize=$2 label=$3
  shift 3
  echo "=== build $dir (sanitizers: ${sanitize:-none}) ==="
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_SANITIZE="$sanitize" "$@" >/dev/null
  cmake --build "$dir" -j "$buildjobs"
  local args=(--test-dir "$dir" --output-on-failure -j "$jobs")
  [ -n "$label" ] && args+=(-L "$label")
  ctest "${args[@]}"
}

export QT_QPA_PLATFORM=offscreen
build_and_test build "" ""
if [ "$mode" = all ]; then
  # The address sanitizer runtimes of this compiler generation (GCC 12, clang
  # 14) mistake a dynamic TLS block that happens to start 16 bytes into a page
  # for an old glibc's block with a header, and read the words before it as
  # a range to scan: the leak check at exit then dies in its tracer ("Tracer
  # caught signal 11") about once in a few hundred runs, with nothing leaked.
  # Without the interception the leak check still scans every thread's
  # stack and static TLS.
  asanoptions="detect_leaks=1:intercept_tls_get_addr=0"
  ASAN_OPTIONS="$asanoptions" UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    build_and_test build-asan "address,undefined" ""
  # ThreadSanitizer needs a fixed address layout; run it without ASLR.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    setarch "$(uname -m)" -R bash -c "$(declare -f build_and_test); build_and_test build-tsan thread threads"
  # The second compiler: the engine and its tests with clang, and the fuzz
  # harnesses of the readers, each run once over its corpus.
  CC=clang CXX=clang++ ASAN_OPTIONS="$asanoptions" UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    build_and_test build-fuzz "address,undefined" "" -DZM_FUZZ=ON
fi
