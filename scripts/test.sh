#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite three times:
# AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer and GCC at -O3, and builds it
# with Clang; warnings are errors in each. The GCC build is then packed, installed, run and removed again; the
# Windows build likewise, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --suite ]; then
  bash scripts/install-deps.sh
fi
# JOBS sets the parallelism of every build and ctest here and in the scripts it calls (default:
# the number of cores).
export JOBS=${JOBS:-$(nproc)}
jobs=$JOBS
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
# Debian's Qt is not built with ThreadSanitizer: its internal races are not ours. TSan also
# sleeps a second at exit while another thread is still alive; a stopped worker can still be
# returning from its thread function then, which would push the console runner's exit past the
# half second its interruption test allows.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 atexit_sleep_ms=0 suppressions=$PWD/tests/tsan.supp"

build_only() {
  local dir=$1
  shift
  echo "==== $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_suite() {
  build_only "$@"
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

# One stage's suite on its own, for running it inside another program (the session bus).
if [ "${1:-}" = --suite ]; then
  shift
  run_suite "$@"
  exit
fi

# Each stage's seconds, printed as it ends and again, all together, when the run ends.
stage_times=()
stage() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  stage_times+=("$name $((SECONDS - start)) s")
  echo "==== $name: $((SECONDS - start)) s"
}

# The sanitizer builds' reports need only line tables (-g1) to name the file and line of each
# frame, and -O1 is the level the sanitizers' authors advise. Measured on 2 cores: at -O2 with
# full debug information the ASan build took 1,323 s of CPU (about 650 s), at -O1 -g1 901 s
# (453 s); its tests took 81 s either way.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  -DTANDREL_ENABLE_WERROR=ON)

# Seconds, before any build: every include points down the layers.
stage layers bash scripts/check-layers.sh
stage asan run_suite build/asan "${sanitizer_flags[@]}" -DTANDREL_SANITIZE=address
# Inside a session bus, as on a desktop: there the window's accessibility bridge talks to it
# from a thread of its own, through libraries that are not built with ThreadSanitizer.
stage tsan dbus-run-session -- bash scripts/test.sh --suite build/tsan "${sanitizer_flags[@]}" \
  -DTANDREL_SANITIZE=thread
# GCC's -O3 finds warnings the other levels miss. This build also compiles the benchmarks, so
# that they keep building, and is the one that becomes the Debian package.
stage gcc-release run_suite build/gcc-release -DCMAKE_BUILD_TYPE=Release \
  -DTANDREL_BUILD_BENCHMARKS=ON -DTANDREL_ENABLE_WERROR=ON
# The Prometheus export as promtool and node_exporter's textfile collector read it.
stage prometheus bash scripts/check-prometheus.sh build/gcc-release
stage package bash scripts/test-package.sh build/gcc-release
# The HTML reports in a real browser, offline: they render with their charts and log nothing.
stage html bash scripts/check-html-report.sh build/gcc-release
# Clang builds everything for its warnings. Its tests would run the same code that the three
# GCC stages have just run, so they are left out here to keep CI within its time; the fuzz
# stage runs Clang-built code. Clang warns from its front end, whatever the optimisation, so
# this build does not optimise: 142 s instead of 206 s at -O3 on 2 cores.
bash scripts/install-deps.sh clang
stage clang build_only build/clang -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_CXX_COMPILER=clang++ -DTANDREL_ENABLE_WERROR=ON
# libFuzzer targets, each for a bounded time from the seed corpus in the tree.
stage fuzz bash scripts/test-fuzz.sh
# The Windows build, cross-compiled and tested under Wine; then its installer and its zip, made
# from the same build and used under Wine.
stage windows bash scripts/test-windows.sh build/windows
stage windows-package bash scripts/test-windows-package.sh build/windows
# The console runner and the unit tests cross-compiled for 64-bit ARM Linux and run under
# qemu-user; scripts/test-arm64.sh says which tests run there and why the others do not.
stage arm64 bash scripts/test-arm64.sh build/arm64-test
echo "==== stages: $(IFS=,; echo "${stage_times[*]}" | sed 's/,/, /g'), in all $SECONDS s"
