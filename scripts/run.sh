#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: the window where there is a
# display, the console runner where there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTANDREL_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target tandrel-threads tandrel-bench-cli tandrel-display-probe

# The probe starts the window system as the window would: a DISPLAY naming no server, or an
# unusable QT_QPA_PLATFORM, is found here as well as a missing display.
if ! why=$(build/release/app/tandrel-display-probe 2>&1 >/dev/null); then
  why=${why#tandrel-threads: }
  why=${why%%$'\n'*}
  echo "No window (${why%.}): running the console runner (build/release/cli/tandrel-bench-cli) instead."
  exec build/release/cli/tandrel-bench-cli "$@"
fi
exec build/release/app/tandrel-threads
