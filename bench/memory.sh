#!/usr/bin/env bash
# Peak resident memory of the console runner against the number of iterations, with and
# without a JSON file: the figures must stay flat. Not part of the test suite (it takes about
# a minute); run it by hand after building:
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

printf '%-12s %-8s %14s\n' iterations json 'peak RSS (KiB)'
for iterations in 10 100000 1000000; do
  printf '%-12s %-8s %14s\n' "$iterations" no \
    "$(peak_kib "$cli" -w fib -n 1 -q -i "$iterations")"
  printf '%-12s %-8s %14s\n' "$iterations" yes \
    "$(peak_kib "$cli" -w fib -n 1 -q -i "$iterations" --json "$out/report.json")"
done
echo "JSON file at 1000000 iterations: $(stat -c %s "$out/report.json") bytes"
