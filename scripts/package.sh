#!/usr/bin/env bash
# Builds the Debian package of the program: build/package/tandrel-threads_<version>_<arch>.deb
# for this machine's architecture, or with `--arch arm64` build/package-arm64/..._arm64.deb,
# cross-compiled (scripts/build-arm64.sh installs what that needs).
# Install it with: sudo apt-get install ./build/package/tandrel-threads_*.deb
# Usage: scripts/package.sh [--arch ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."

native=$(dpkg --print-architecture)
arch=$native
if [ "${1:-}" = --arch ] && [ -n "${2:-}" ]; then
  arch=$2
elif [ "$#" -gt 0 ]; then
  echo "usage: scripts/package.sh [--arch ARCH]" >&2
  exit 2
fi

case $arch in
  "$native")
    bash scripts/install-deps.sh
    build=build/package
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTANDREL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build"
    ;;
  arm64)
    build=build/package-arm64
    # dpkg-shlibdeps reads the arm64 programs' libraries from the arm64 packages installed
    # beside this machine's own, so the dependencies name the arm64 packages as they should.
    bash scripts/install-deps.sh dpkg-dev
    BUILD_TYPE=Release CMAKE_ARGS=-DTANDREL_BUILD_TESTS=OFF bash scripts/build-arm64.sh "$build"
    ;;
  *)
    echo "scripts/package.sh: no build for architecture '$arch' (this machine's, or arm64)" >&2
    exit 2
    ;;
esac
(cd "$build" && cpack -G DEB)
