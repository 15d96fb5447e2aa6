#!/usr/bin/env bash
# Builds the Windows packages from Linux: the portable tandrel-threads-<version>-win64.zip and the
# installer tandrel-threads-<version>-setup.exe (made with NSIS), both in BUILD_DIR/packages.
# Installs what is missing first.
# Usage: scripts/package-windows.sh [build-dir]   (default build/windows-release; a build
# directory of scripts/test-windows.sh serves as well, and its programs are not built again)
# JOBS sets the build's parallelism (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/windows-release}
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh windows windows-packages

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF >/dev/null
else
  # Configured again, as it stands: a build made before makensis and zip were installed (the
  # tests' own) has no packages' target until CMake looks for them again.
  cmake -S . -B "$build_dir" >/dev/null
fi
nice -n 5 cmake --build "$build_dir" -j "$jobs" --target windows_packages

packages=$(realpath "$build_dir/packages")
bash scripts/check-imports.sh "$packages"/tandrel-threads-*-win64/*.exe
echo "Windows packages in $packages:"
ls -l "$packages"/tandrel-threads-*-win64.zip "$packages"/tandrel-threads-*-setup.exe
