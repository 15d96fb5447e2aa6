#!/usr/bin/env bash
# The window's test of short workers against the console runner's, under Wine, alternately so
# that both see the same machine load: the median interval, the total test time and how many of
# the iterations' lines read 0.00 s, for `-w fib -n 5 -i ITERATIONS`.
# Usage: bench/window-vs-console.sh WINDOW_BENCH_EXE CONSOLE_RUNNER_EXE [rounds] [iterations]
# (defaults 3 rounds of 100). Needs jq, a display and a Wine prefix (WINEPREFIX) whose server is
# up, as scripts/test-windows.sh prepares them.
# Each round prints the console runner's line (its median read from its JSON report), then the
# window bench's window_test (no run history), window_test/hist (the run history attached, its
# clock-sampling timer ticking, as the program has it) and console_test (the same process
# waiting as the console runner does), with the window's own work inside the timed intervals:
# the time the main thread spent on messages other than completions while a worker was timed,
# per iteration.
set -euo pipefail

window_bench=$1
console=$2
rounds=${3:-3}
iterations=${4:-100}
wine=/usr/lib/wine/wine64
report=$(mktemp --suffix=.json)
trap 'rm -f "$report"' EXIT

for round in $(seq 1 "$rounds"); do
  out=$("$wine" "$console" -w fib -n 5 -i "$iterations" --json "$report" 2>/dev/null | tr -d '\r')
  total=$(sed -n 's/^Total test time: //p' <<<"$out")
  zero=$(grep -c '^Fib(5) thread time (s), 0\.00 s$' <<<"$out" || true)
  median=$(jq '[.iterations[].workers[].seconds] | sort | .[length / 2 | floor] * 1000' "$report")
  printf 'round %d  console runner    median %.2f ms, total test time %s s, %d of %d read 0.00 s (load %s)\n' \
    "$round" "$median" "$total" "$zero" "$iterations" "$(cut -d' ' -f1 /proc/loadavg)"
  "$wine" "$window_bench" "$iterations" once 2>/dev/null | tr -d '\r' |
    sed -n "s/^\(window_test\|window_test\/hist\|console_test\) *reported median *\([0-9.]*\) ms, *\([0-9]*\) of \([0-9]*\) read 0.00 s; total test time \([0-9.]*\) s;[^;]*\(; own work inside the intervals *\([0-9.]*\) ms per iteration\)\{0,1\}/round $round  \1 median \2 ms, total test time \5 s, \3 of \4 read 0.00 s, own work inside the intervals \7 ms per iteration/p"
done
