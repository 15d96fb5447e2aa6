#!/usr/bin/env bash
# Checks the console runner's --export-prometheus file with the real tools: Prometheus's
# `promtool check metrics` passes on it, and node_exporter's textfile collector, started on the
# loopback address only, serves every sample of it with the same value and no scrape error.
# The run's host name is one a hostile machine could have (a quote, backslashes, a line break
# that would start a line of its own, a byte that is not UTF-8), where the system allows us to
# set one in a namespace of our own. Usage: check-prometheus.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-prometheus.sh BUILD_DIR}
bash scripts/install-deps.sh prometheus prometheus-node-exporter curl python3 util-linux

cli=$PWD/$build/cli/tandrel-bench-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-prometheus.XXXXXX")
exporter=
cleanup() {
  if [ -n "$exporter" ]; then
    kill "$exporter" 2>/dev/null || true
    wait "$exporter" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data
mkdir "$work/textfile"
prom=$work/textfile/tandrel.prom

run=("$cli" -q --no-warnings --no-history -w both -n 20 --export-prometheus "$prom")
hostile=$'evil"host\\\\n\n# TYPE tandrel_run_info counter\n\xff'
if unshare -u true 2>/dev/null; then
  unshare -u python3 -c '
import socket, subprocess, sys
socket.sethostname(sys.argv[1].encode("utf-8", "surrogateescape"))
sys.exit(subprocess.call(sys.argv[2:]))' "$hostile" "${run[@]}"
  echo "run with the host name $(printf '%q' "$hostile")"
else
  "${run[@]}"
  echo "run with the machine's own host name (cannot set another here)"
fi

promtool check metrics <"$prom"
echo "promtool check metrics: passed"

# A free port on the loopback address; another program may take it before the exporter does,
# so a failed start is tried again on another.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
served=$work/served.txt
for attempt in 1 2 3; do
  port=$(free_port)
  prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$work/textfile" \
    >"$work/exporter.log" 2>&1 &
  exporter=$!
  for _ in $(seq 1 50); do
    if curl -sf --max-time 2 "http://127.0.0.1:$port/metrics" >"$served" 2>/dev/null; then
      break 2
    fi
    kill -0 "$exporter" 2>/dev/null || break
    sleep 0.1
  done
  kill "$exporter" 2>/dev/null || true
  wait "$exporter" 2>/dev/null || true
  exporter=
  [ "$attempt" -eq 3 ] && { cat "$work/exporter.log" >&2; echo "FAIL: node_exporter did not serve" >&2; exit 1; }
done
kill "$exporter"
wait "$exporter" 2>/dev/null || true
exporter=

# Every sample of the file, labels compared as a set (the exporter sorts them) and values as
# numbers, must be among those served; the collector must have read the file without error.
python3 - "$prom" "$served" <<'PY'
import re, sys

sample = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{(.*)\})? (\S+)$')
label = re.compile(r'([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)"')

def samples(path):
    found = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            match = sample.match(line)
            if not match:
                sys.exit(f"FAIL: {path}: not a sample line: {line!r}")
            labels = frozenset(label.findall(match.group(2) or ""))
            found[(match.group(1), labels)] = float(match.group(3))
    return found

ours = samples(sys.argv[1])
served = samples(sys.argv[2])
status = 0
for key, value in sorted(ours.items(), key=lambda item: item[0][0]):
    if served.get(key) != value:
        print(f"FAIL: served {served.get(key)!r} for {key[0]}{dict(key[1])}, the file holds {value!r}")
        status = 1
if served.get(("node_textfile_scrape_error", frozenset())) != 0.0:
    print("FAIL: node_textfile_scrape_error is not 0")
    status = 1
if not any(name.startswith("tandrel_worker_") for name, _ in ours):
    print("FAIL: the file holds no worker's figures")
    status = 1
if status == 0:
    print(f"node_exporter served all {len(ours)} samples of the file, node_textfile_scrape_error 0")
sys.exit(status)
PY
grep -E '^tandrel_run_info\{|^node_textfile_scrape_error ' "$served"
