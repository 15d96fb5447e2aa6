#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: the window where there is a
# display, the console runner where there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTANDREL_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target tandrel-threads tandrel-bench-cli

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running the console runner (build/release/cli/tandrel-bench-cli) instead."
  exec build/release/cli/tandrel-bench-cli "$@"
fi
exec build/release/app/tandrel-threads
