#!/usr/bin/env bash
# Cross-compiles everything for 64-bit Windows (MinGW-w64) and runs the tests under Wine, in a
# private Wine prefix that is removed afterwards, with a virtual X display for the window's
# tests. Installs what is missing first.
# Usage: scripts/test-windows.sh [build-dir]   (default build/windows)
# JOBS sets the parallelism of the build and of ctest (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
build_dir=${1:-build/windows}
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh windows wine windows-tests
installed=$(date +%s)

source scripts/virtual-display.sh
source scripts/wine-prefix.sh
xvfb_pid=
cleanup() {
  stop_wine_prefix
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

start_virtual_display
start_wine_prefix tandrel-wine
# Wine's own fonts, for the window's 8-point face and the title bar's glyphs: a fresh prefix
# does not load them, and "MS Sans Serif" would fall back to a TrueType face.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
prefixed=$(date +%s)

# The window's bench is built too, so that it keeps building; it is run by hand. Line tables
# (-g1) are all a backtrace under Wine needs, and full debug information slows the build.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DTANDREL_BUILD_BENCHMARKS=ON >/dev/null
nice -n 10 cmake --build "$build_dir" -j "$jobs"
built=$(date +%s)
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

# The window at larger text sizes: Wine reads the resolution when its server starts, and does
# not stretch a window, so each size is a fresh server and the window's own layout is what
# shows. TANDREL_TEST_DPI makes the test fail if the size did not take effect.
for dpi in 120 144; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1
  "$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wineserver" -k
  "$wineserver" -w
  "$wineserver" -p
  "$wine" wineboot </dev/null >/dev/null 2>&1
  (cd "$build_dir/tests" && TANDREL_TEST_DPI=$dpi "$wine" ./gui_tests.exe \
    --gtest_filter='NativeWindowTest.TextSize*')
done
echo "test-windows: installs $((installed - started)) s, Wine prefix $((prefixed - installed)) s," \
  "build $((built - prefixed)) s, tests $(($(date +%s) - built)) s"
