#!/usr/bin/env bash
# Cross-compiles both programs (the window tandrel-threads and the console runner
# tandrel-bench-cli) and the tests for 64-bit ARM Linux, with Debian's aarch64-linux-gnu
# compilers against the arm64 Qt that multiarch installs beside this machine's own. The tests
# then run under qemu-user: ctest --test-dir BUILD_DIR. Installs what is missing first (as root
# or through sudo): the arm64 architecture in dpkg, the cross compilers, qemu-user and Qt for
# arm64.
# Usage: scripts/build-arm64.sh [BUILD_DIR [TARGET...]]   (default build/arm64, every target)
# BUILD_TYPE sets CMAKE_BUILD_TYPE (default RelWithDebInfo), JOBS the parallelism (default: the
# number of cores); CMAKE_ARGS adds options to the configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/arm64}
shift || true
targets=("$@")
jobs=${JOBS:-$(nproc)}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
# arm64 packages install only once dpkg knows the architecture; install-deps.sh then updates the
# package lists, which brings in arm64's.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
# The build machine's side: the cross compilers, qemu, CMake, Qt's build tools (moc, rcc, uic:
# Multi-Arch foreign, so they serve the arm64 Qt as well), the header-only JSON library, the
# GoogleTest sources (tests/CMakeLists.txt builds them for the target), help2man for the man
# page. The target's side: Qt Widgets and Svg for arm64, which bring its C and C++ libraries,
# and Qt's platform plugins, so that the window and its tests run offscreen under qemu.
bash scripts/install-deps.sh cmake ninja-build g++-aarch64-linux-gnu qemu-user-static \
  qt6-base-dev-tools nlohmann-json3-dev googletest help2man \
  qt6-base-dev:arm64 qt6-svg-dev:arm64 qt6-qpa-plugins:arm64

# shellcheck disable=SC2086  # CMAKE_ARGS is a list of options
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-} >/dev/null
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build_dir" -j "$jobs"
fi
if [ "${#targets[@]}" -eq 0 ]; then
  echo "arm64 programs: $build_dir/app/tandrel-threads, $build_dir/cli/tandrel-bench-cli" \
    "(on this machine: qemu-aarch64-static PROGRAM)"
fi
