#!/usr/bin/env bash
# Times Fib(46) and Pi(15000) with the console runner built natively for Linux and built for
# Windows and run under Wine, alternating the two so that both see the same machine load.
# Usage: scripts/measure-windows-gap.sh LINUX_CLI WINDOWS_CLI_EXE [rounds]   (default 3 rounds)
# Needs a Wine prefix (WINEPREFIX) whose server is already up.
# Two figures per run: the worker's time as the program reports it (wall clock, so it grows
# with the machine's load) and the user CPU time of the whole process, which a busy machine
# barely changes (the main thread only waits).
set -euo pipefail

linux_cli=$1
windows_cli=$2
rounds=${3:-3}
wine=/usr/lib/wine/wine64

seconds() {  # workload, then the command; prints the worker's time and the process's CPU time
  local workload=$1
  shift
  python3 - "$workload" "$@" <<'PY'
import json, resource, subprocess, sys
workload = sys.argv[1]
out = subprocess.run(sys.argv[2:] + ["--workloads=" + workload, "--quiet", "--json=-"],
                     capture_output=True, check=True, text=True).stdout
worker = json.loads(out)["summary"][workload]["seconds"]["mean"]
print(worker, resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime)
PY
}

gap() { python3 -c "print(f'{($2 / $1 - 1) * 100:+.1f}%')" "$1" "$2"; }

printf '%-5s %-3s | %8s %8s %7s | %8s %8s %7s\n' round job linux wine gap "cpu lin" "cpu wine" gap
for round in $(seq 1 "$rounds"); do
  for workload in fib pi; do
    read -r native native_cpu < <(seconds "$workload" "$linux_cli")
    read -r emulated emulated_cpu < <(seconds "$workload" "$wine" "$windows_cli")
    printf '%-5s %-3s | %8.3f %8.3f %7s | %8.3f %8.3f %7s\n' "$round" "$workload" \
      "$native" "$emulated" "$(gap "$native" "$emulated")" \
      "$native_cpu" "$emulated_cpu" "$(gap "$native_cpu" "$emulated_cpu")"
  done
done
