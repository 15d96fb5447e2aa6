#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite three times: an
# optimised build, AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
# Debian's Qt is not built with ThreadSanitizer: its internal races are not ours. TSan also
# sleeps a second at exit while another thread is still alive; a stopped worker can still be
# returning from its thread function then, which would push the console runner's exit past the
# half second its interruption test allows.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 atexit_sleep_ms=0 suppressions=$PWD/tests/tsan.supp"

run_suite() {
  local dir=$1
  shift
  echo "==== $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_SANITIZE=address
run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_SANITIZE=thread
# The plain build also compiles the benchmarks, so that they keep building.
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_BENCHMARKS=ON
# The Windows build, cross-compiled and tested under Wine.
bash scripts/test-windows.sh
