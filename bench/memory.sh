#!/usr/bin/env bash
# Peak resident memory of the console runner against the number of iterations, with and
# without a JSON file: the figures must stay flat, and the script fails above 12,000 KiB.
# Not part of the test suite (it takes about a minute); run it by hand after building:
#   bash bench/memory.sh [path/to/tandrel-bench-cli]
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/release/cli/tandrel-bench-cli}
[ -x /usr/bin/time ] || bash scripts/install-deps.sh time
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

peak_kib() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

# What the README promises a run of any length, with or without a JSON file.
limit_kib=12000
worst=0
printf '%-12s %-8s %14s\n' iterations json 'peak RSS (KiB)'
for iterations in 10 100000 1000000; do
  for json in no yes; do
    arguments=(-w fib -n 1 -q -i "$iterations")
    if [ "$json" = yes ]; then
      arguments+=(--json "$out/report.json")
    fi
    peak=$(peak_kib "$cli" "${arguments[@]}")
    printf '%-12s %-8s %14s\n' "$iterations" "$json" "$peak"
    if [ "$peak" -gt "$worst" ]; then
      worst=$peak
    fi
  done
done
echo "JSON file at 1000000 iterations: $(stat -c %s "$out/report.json") bytes"
if [ "$worst" -gt "$limit_kib" ]; then
  echo "peak resident memory $worst KiB exceeds $limit_kib KiB" >&2
  exit 1
fi
