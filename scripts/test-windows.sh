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
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# googletest: its sources, built for Windows with the tests. The -posix compiler rather than
# the g++-mingw-w64-x86-64 metapackage, which adds the win32-threads variant. fonts-wine: the
# window's 8-point face and the title bar's glyphs. xvfb, x11-utils: the display. python3-jsonschema
# and nlohmann-json3-dev: the console runner's JSON report and its check.
bash scripts/install-deps.sh cmake ninja-build g++ googletest g++-mingw-w64-x86-64-posix wine64 \
  fonts-wine xvfb x11-utils nlohmann-json3-dev python3-jsonschema librsvg2-bin
installed=$(date +%s)

# A fresh prefix per run, so that nothing from an earlier run or from the user's own Wine
# (registry values, settings) reaches the tests.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

source scripts/virtual-display.sh
start_virtual_display

# The server and the prefix first: Wine's background services would otherwise start with the
# first test and keep ctest's output pipe open.
"$wineserver" -p
"$wine" wineboot --init </dev/null >/dev/null 2>&1
# Wine's own fonts: a fresh prefix does not load them, and "MS Sans Serif" would fall back to
# a TrueType face. With no window manager on the display, Wine draws the frames itself.
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
prefixed=$(date +%s)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  >/dev/null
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
