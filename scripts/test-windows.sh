#!/usr/bin/env bash
# Cross-compiles the parts that need no window for 64-bit Windows (MinGW-w64) and runs their
# tests under Wine, in a private Wine prefix that is removed afterwards. Installs what is
# missing first. Usage: scripts/test-windows.sh [build-dir]   (default build/windows)
# JOBS sets the parallelism of the build and of ctest (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/windows}
jobs=${JOBS:-$(nproc)}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# googletest: its sources, built for Windows with the tests. The -posix compiler rather than
# the g++-mingw-w64-x86-64 metapackage, which adds the win32-threads variant.
bash scripts/install-deps.sh cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine64

# A fresh prefix per run, so that nothing from an earlier run or from the user's own Wine
# (registry values, settings) reaches the tests. Console programs only: no display.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# The server and the prefix first: Wine's background services would otherwise start with the
# first test and keep ctest's output pipe open.
"$wineserver" -p
"$wine" wineboot --init </dev/null >/dev/null 2>&1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  >/dev/null
nice -n 10 cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
