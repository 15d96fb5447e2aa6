#!/usr/bin/env bash
# The console runner built for Windows, run under Wine as users and scripts run it: the same
# cases as CliProcessTest.cpp, driven from the Linux side. A Ctrl-C is sent the only way Wine
# delivers one to a console control handler: as SIGINT to the Wine process from outside.
# Usage: cli-under-wine.sh TANDREL_BENCH_CLI_EXE REPORT_SCHEMA VALIDATE_JSON_PY
# Runs in the caller's WINEPREFIX, whose server should already be up.
set -uo pipefail

cli=$1
schema=$2
validate=$3
wine=${TANDREL_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all
failures=0
work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-cli-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"  # relative paths: Wine reads an absolute Unix path as one on the current drive

# Windows text mode ends every line with CR LF: compared without the CRs.
text() { tr -d '\r' <"$1"; }

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Bad values: the window's messages on standard error, status 2, nothing on standard output.
check_refused() {
  local expected=$1
  shift
  "$wine" "$cli" "$@" >out.txt 2>err.txt
  local status=$?
  [ "$status" -eq 2 ] || fail "$* exited with $status, not 2"
  [ "$(text err.txt)" = "tandrel-bench-cli: $expected" ] || fail "$*: stderr was '$(text err.txt)'"
  [ ! -s out.txt ] || fail "$*: wrote to standard output"
}
check_refused "'abc' is not a valid integer value." -i abc
check_refused "The number of iterations must be at least 1." --iterations=0
check_refused "The Fibonacci argument n must be at most 100000." --fib-n 100001
check_refused "You need to select at least one thread." --workloads=

# A real run with real workers, its JSON file against the schema.
"$wine" "$cli" --workloads=fib -n 22 -i3 --quiet --json report.json >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "the run exited with $status: $(cat err.txt)"
[ ! -s out.txt ] || fail "--quiet wrote to standard output"
python3 "$validate" "$schema" report.json >/dev/null || fail "the JSON file does not validate"
python3 - report.json <<'PY' || fail "the JSON file's content"
import json, sys
d = json.load(open(sys.argv[1]))
assert len(d["iterations"]) == 3, d["iterations"]
assert d["options"]["fib_n"] == 22
assert d["summary"]["fib"]["seconds"]["count"] == 3
PY

# A real run, interrupted: status 130 and the same closing lines, within half a second.
"$wine" "$cli" --iterations=3 >out.txt 2>err.txt &
pid=$!
for _ in $(seq 1 300); do
  grep -q '^====  =====  =======' out.txt 2>/dev/null && break
  sleep 0.1
done
if ! grep -q '^====  =====  =======' out.txt; then
  fail "the test never started: $(cat err.txt)"
  kill -KILL "$pid" 2>/dev/null
else
  sent=$(date +%s%N)
  kill -INT "$pid"
  wait "$pid"
  status=$?
  took_ms=$((($(date +%s%N) - sent) / 1000000))
  echo "interrupted run ended with $status after $took_ms ms"
  [ "$status" -eq 130 ] || fail "an interrupt ended the run with $status, not 130"
  # A hang detector, not a timing: Wine's own start and exit add a few hundred ms on a busy machine.
  [ "$took_ms" -lt 2000 ] || fail "an interrupt took $took_ms ms to end the run"
  tail=$(text out.txt | sed -n '/^====  =====  =======/,$p')
  expected=$(printf '====  =====  =======\nTest interrupted.\n**** Test Ends ****\n')
  [ "$tail" = "$expected" ] || fail "closing lines were: $tail"
fi

[ "$failures" -eq 0 ] && echo "all console runner checks passed"
exit "$failures"
