#!/usr/bin/env bash
# How many runs the history keeps when console runners finish at the same moment: PAIRS pairs
# started side by side one pair after another (10 by default), then BURST runners at once (20),
# each in a fresh private data folder. Prints the runs saved out of the runs started.
# Usage: bench/history-race.sh CLI [PAIRS] [BURST]
set -euo pipefail
cli=${1:?usage: bench/history-race.sh CLI [PAIRS] [BURST]}
pairs=${2:-10}
burst=${3:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-history-race.XXXXXX")
trap 'rm -rf "$work"' EXIT

saved() { find "$1/tandrel-threads/history" -maxdepth 1 -name 'run-*.json' 2>/dev/null | wc -l; }
run() { XDG_DATA_HOME=$1 "$cli" -q --no-warnings -w fib -n 1 -i 1 >/dev/null 2>>"$work/errors"; }

mkdir "$work/pairs"
for ((p = 0; p < pairs; p++)); do
  run "$work/pairs" &
  run "$work/pairs" &
  wait
done
echo "pairs side by side: $(saved "$work/pairs") runs saved of $((2 * pairs))"

mkdir "$work/burst"
for ((r = 0; r < burst; r++)); do
  run "$work/burst" &
done
wait
echo "$burst at once: $(saved "$work/burst") runs saved of $burst"
[ -s "$work/errors" ] && { echo "standard error:"; sort "$work/errors" | uniq -c | head; }
exit 0
