#!/usr/bin/env bash
# Times Fib(46) and Pi(15000) with the console runner built natively for Linux and built for
# Windows and run under Wine, alternating the two so that both see the same machine load.
# Usage: scripts/measure-windows-gap.sh LINUX_CLI WINDOWS_CLI_EXE [rounds]   (default 3 rounds)
# Needs a Wine prefix (WINEPREFIX) whose server is already up.
set -euo pipefail

linux_cli=$1
windows_cli=$2
rounds=${3:-3}
wine=/usr/lib/wine/wine64

seconds() {  # workload, then the command; prints that workload's thread time
  local workload=$1
  shift
  "$@" --workloads="$workload" --quiet --json=- |
    python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["summary"][sys.argv[1]]["seconds"]["mean"])' "$workload"
}

printf '%-5s %-3s %10s %10s %8s\n' round job linux wine gap
for round in $(seq 1 "$rounds"); do
  for workload in fib pi; do
    native=$(seconds "$workload" "$linux_cli")
    emulated=$(seconds "$workload" "$wine" "$windows_cli")
    gap=$(python3 -c "print(f'{($emulated / $native - 1) * 100:+.1f}%')")
    printf '%-5s %-3s %10.3f %10.3f %8s\n' "$round" "$workload" "$native" "$emulated" "$gap"
  done
done
