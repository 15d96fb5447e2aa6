#!/usr/bin/env bash
# test-arm64.sh [BUILD_DIR]: cross-builds both programs and the unit tests for 64-bit ARM Linux
# (scripts/build-arm64.sh) and runs the tests under qemu-user, with the console runner's process
# tests, which start the arm64 runner as a child under qemu; then packs the two programs into the
# arm64 Debian package and checks it. CI's arm64 stage: it proves that the code builds for
# AArch64 with warnings as errors and behaves the same there (number formatting on binary128
# long double, the generic timer, the machine facts, signals, files, reports), and that the
# package users install is made.
#
# Kept to a few minutes of CI's time:
# - -O1 without debug information: about half of -O2 -g's compile time, and still optimised
#   enough for the workloads' tests under emulation. The window program is built and packed,
#   and started once under qemu; its tests are not built here: their code is the x86 stages'
#   (Qt's, not the processor's), and scripts/build-arm64.sh builds them in full.
# - The window's tests (gui_*, display_tests: offscreen Qt and Xvfb under qemu), the installed
#   tree's checks and the x86 machine-code check need what is not built here.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/arm64-test}
targets=(tandrel-bench-cli tandrel-threads tandrel_desktop_files stopwatch_tests format_tests cli_unit_tests sysinfo_tests
  thread_tests workload_tests interrupt_tests safe_file_tests console_tests console_backend_tests
  report_tests cli_process_tests)
BUILD_TYPE=None CMAKE_ARGS="-DCMAKE_CXX_FLAGS=-O1 -DTANDREL_ENABLE_WERROR=ON" \
  bash scripts/build-arm64.sh "$build_dir" "${targets[@]}"
bash scripts/install-deps.sh dpkg-dev

# Under emulation timings mean nothing: the processor is the build machine's, slowed down
# unevenly by the translation. So tests that assert how long something takes are left out:
# - AnInterruptStopsTheWorkersAndExitsWith130WithinHalfASecond: a half-second bound;
# - AWorkerStoppedMidWorkIsReportedAsDisturbed: a worker's processor time against its wall time,
#   around Fib(42), which takes tens of seconds under qemu.
# - FibFullRun.DefaultArgument46: the full Fib(46), 5.6 s of one core natively, is minutes
#   under qemu, past its timeout; FibTest checks the same kernel's values and calls at small n.
# - TerminationIsHeardWhileNobodyReadsStandardOutput (the pipe must fill within 30 s, the exit
#   come within 2 s), AReaderThatGoesAwayLosesTheLinesButNotTheJsonFile (3,000 iterations) and
#   ABaselineGivesVerdictsAndFailIfSlowerItsOwnStatus (five runs): under qemu they took 29, 49
#   and 25 s of their 60 s at load 18 on CI's 2 cores, and failed at load 25. The same code's
#   statuses, signals and files are covered by the other process tests.
# And one that cannot see the program under qemu:
# - AnInterruptWhileTheClockIsMeasuredStartsNoTest waits until /proc says that the program
#   catches SIGTERM; qemu catches every signal for its guest from the start, so the signal comes
#   before the program's handler.
# The tests of targets not built above are left out by name.
excluded=(
  'CliProcessTest\.AnInterruptStopsTheWorkersAndExitsWith130WithinHalfASecond'
  'CliProcessTest\.AWorkerStoppedMidWorkIsReportedAsDisturbed'
  'CliProcessTest\.AnInterruptWhileTheClockIsMeasuredStartsNoTest'
  '^FibFullRun\.DefaultArgument46$'
  'CliProcessTest\.TerminationIsHeardWhileNobodyReadsStandardOutput'
  'CliProcessTest\.AReaderThatGoesAwayLosesTheLinesButNotTheJsonFile'
  'CliProcessTest\.ABaselineGivesVerdictsAndFailIfSlowerItsOwnStatus'
  '_NOT_BUILT$' '^gui_' '^FibKernel\.' '^InstallTree\.' '^BashCompletion\.'
  '^Layers\.WindowProgramCarriesNoConsoleRunner$'
)
exclude=$(IFS='|'; echo "${excluded[*]}")
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" -E "$exclude"

# The arm64 package, from this build: both programs for AArch64, its dependencies read by
# dpkg-shlibdeps from the arm64 libraries (so they name arm64's Qt, not this machine's).
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -f "$build_dir"/tandrel-threads_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/tandrel-threads_*_arm64.deb)
[ -f "${debs[0]}" ] || fail "no arm64 package in $build_dir"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$deb: $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt Widgets: $depends"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# An ELF file's machine, bytes 18-19: 0xb7 is AArch64.
for program in tandrel-threads tandrel-bench-cli; do
  [ "$(od -An -tx1 -j18 -N2 "$unpacked/usr/bin/$program" | tr -d ' ')" = b700 ] ||
    fail "/usr/bin/$program in the package is not an AArch64 program"
done
# The packed window program starts: it shows its window (offscreen) and its start-up report,
# and is still running when stopped after a while. A program that cannot load its libraries or
# its platform plugin ends at once.
status=0
QT_QPA_PLATFORM=offscreen timeout 10 qemu-aarch64-static \
  "$unpacked/usr/bin/tandrel-threads" >"$unpacked/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the arm64 window ended with $status: $(cat "$unpacked/window.log")"
echo "arm64 package: $deb"
