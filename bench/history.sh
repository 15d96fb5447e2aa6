#!/usr/bin/env bash
# How long `tandrel-bench-cli --history` takes to list a large history: N copies (10,000 by
# default) of a real report are saved in a private data folder, then the listing is timed.
# Usage: bench/history.sh BUILD_DIR [N]
set -euo pipefail
build=${1:?usage: bench/history.sh BUILD_DIR [N]}
count=${2:-10000}
cli=$build/cli/tandrel-bench-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-history-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
history=$XDG_DATA_HOME/tandrel-threads/history

# One real run of three iterations, then copies of it under the names runs are saved as.
"$cli" -q --no-warnings -w both -n 20 -i 3 >/dev/null
for ((id = 2; id <= count; id++)); do
  cp "$history/run-1.json" "$history/run-$id.json"
done
echo "$count saved runs, $(du -sh "$history" | cut -f1) on disk"
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs 5 "$cli --history > /dev/null"
else
  for attempt in 1 2 3; do
    /usr/bin/time -f "listing: %e s, %M KiB peak" "$cli" --history >/dev/null
  done
fi
