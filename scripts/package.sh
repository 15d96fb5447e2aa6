#!/usr/bin/env bash
# Builds the Debian package of the program: build/package/tandrel-threads_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build/package/tandrel-threads_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTANDREL_BUILD_TESTS=OFF >/dev/null
cmake --build build/package
(cd build/package && cpack -G DEB)
