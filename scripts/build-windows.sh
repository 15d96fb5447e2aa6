#!/usr/bin/env bash
# Cross-compiles both programs for 64-bit Windows with MinGW-w64 and puts them, statically
# linked, into one folder: tandrel-threads.exe (the window) and tandrel-bench-cli.exe (the
# console runner). Installs what is missing first.
# Usage: scripts/build-windows.sh [dist-dir]   (default build/windows-dist)
# Built as the tests build it (-O2; the debug information is stripped from the copies).
# JOBS sets the build's parallelism (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

dist_dir=${1:-build/windows-dist}
build_dir=build/windows-release
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh windows

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF >/dev/null
targets=(tandrel-bench-cli tandrel-threads)
nice -n 5 cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

mkdir -p "$dist_dir"
for target in "${targets[@]}"; do
  program=$(find "$build_dir" -name "$target.exe" -not -path '*/CMakeFiles/*' | head -n 1)
  x86_64-w64-mingw32-strip -o "$dist_dir/$target.exe" "$program"
done
bash scripts/check-imports.sh "$dist_dir"/*.exe
echo "Windows programs in $dist_dir:"
ls -l "$dist_dir"
