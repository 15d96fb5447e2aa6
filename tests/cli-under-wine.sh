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

# The whole machine: two Fibonacci workers at once, pinned to processor 1 (Wine may show the
# host's processors: the run needs only that processor 1 is one of them), their results checked.
"$wine" "$cli" --copies 2 -w fib -n 20 --cpus 1 --verify --quiet --no-warnings --json placed.json \
  >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "--copies 2 --cpus 1 --verify exited with $status: $(cat err.txt)"
grep -q "checked 2 results: all right" err.txt || fail "--verify said: $(cat err.txt)"
python3 "$validate" "$schema" placed.json >/dev/null || fail "the placed run's JSON does not validate"
python3 - placed.json <<'PY' || fail "the placed run's JSON content"
import json, sys
d = json.load(open(sys.argv[1]))
workers = d["iterations"][0]["workers"]
assert len(workers) == 2, workers
for w in workers:
    assert w["processor"]["pinned"] == 1 and w["processor"]["start"] == 1, w
    assert w["processor"]["end"] == 1 and "full_speed" in w["processor"], w
assert d["valid"] is True
PY
"$wine" "$cli" --cpus 4095 -w fib >out.txt 2>err.txt
status=$?
[ "$status" -eq 2 ] || fail "--cpus 4095 exited with $status, not 2: $(cat err.txt)"
# Wine reports every processor as of one class.
"$wine" "$cli" --place efficiency -w fib >out.txt 2>err.txt
status=$?
[ "$status" -eq 2 ] || fail "--place efficiency exited with $status, not 2: $(cat err.txt)"
grep -q "one class of processor" err.txt || fail "--place efficiency said: $(cat err.txt)"
# A sweep from one copy up, its rows in the JSON; and a run for a time, not a count.
"$wine" "$cli" --scaling -w fib -n 20 -i 2 --quiet --no-warnings --json scaled.json \
  >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "--scaling exited with $status: $(cat err.txt)"
python3 "$validate" "$schema" scaled.json >/dev/null || fail "the scaling run's JSON does not validate"
python3 - scaled.json <<'PY' || fail "the scaling run's JSON content"
import json, sys
d = json.load(open(sys.argv[1]))
rows = d["scaling"]
assert rows and rows[0]["copies"] == 1 and rows[0]["throughput"] == 1.0, rows
assert "copies" not in d["options"], d["options"]
PY
started=$SECONDS
"$wine" "$cli" --duration 1s -w fib -n 20 --quiet --no-warnings --json timed.json >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "--duration 1s exited with $status: $(cat err.txt)"
[ $((SECONDS - started)) -lt 30 ] || fail "--duration 1s ran $((SECONDS - started)) s"
python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))["iterations"]) >= 1' \
  timed.json || fail "--duration 1s ran no iteration"

# Windows text: every line on either stream ends in CR LF, none in a bare LF.
"$wine" "$cli" --version >out.txt 2>err.txt
ends_in_crlf() { [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]; }
ends_in_crlf out.txt || fail "--version: no CR LF: $(od -c out.txt | head -3)"
"$wine" "$cli" --iterations=x >out.txt 2>err.txt
ends_in_crlf err.txt || fail "standard error: no CR LF: $(od -c err.txt | head -3)"
"$wine" "$cli" --workloads=fib -n 20 -i2 >out.txt 2>err.txt
[ -s out.txt ] && ! grep -q -e $'[^\r]$' -e '^$' out.txt || fail "a result line without CR: $(od -c out.txt | head -5)"

# "/?" is the help, as every Windows program answers it.
"$wine" "$cli" --help >help.txt 2>&1
"$wine" "$cli" '/?' >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "/? exited with $status: $(cat err.txt)"
cmp -s out.txt help.txt || fail "/? did not print the help: $(head -c 200 out.txt)"

# Names in the ANSI code page (1252 here) and outside it, in the folder and in the file, for
# every option that takes a file: written, read back, compared, and printed back as UTF-8.
for names in "José|résumé" "測試|報告"; do
  folder=${names%|*}
  file=${names#*|}
  mkdir -p "$folder"
  rm -f "$folder/$file".*
  "$wine" "$cli" --workloads=fib -n 20 -i2 --quiet --json "$folder\\$file.json" \
    --export-csv "$folder/$file.csv" --export-markdown "$folder/$file.md" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 0 ] || fail "$folder/$file: the run exited with $status: $(cat err.txt)"
  for ext in json csv md; do
    [ -s "$folder/$file.$ext" ] || fail "$folder/$file.$ext was not written: $(ls -A "$folder" | tr '\n' ' ')"
  done
  [ "$(ls -A | grep -c '?')" -eq 0 ] || fail "$folder/$file: a file named with '?': $(ls -A | tr '\n' ' ')"

  "$wine" "$cli" --workloads=fib -n 20 -i2 --baseline "$folder/$file.json" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 0 ] || fail "--baseline $folder/$file.json exited with $status: $(cat err.txt)"
  grep -q "Compared with the baseline '$folder/$file.json'" out.txt ||
    fail "the baseline's name printed back: $(grep -a baseline out.txt)"

  "$wine" "$cli" --compare "$folder/$file.json" "$folder/$file.json" \
    --export-csv "$folder/c-$file.csv" --export-markdown "$folder/c-$file.md" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 0 ] || fail "--compare $folder/$file.json exited with $status: $(cat err.txt)"
  grep -q "^$folder/$file.json " out.txt || fail "the compared report's name: $(head -3 out.txt)"
  grep -q "$folder/$file.json" "$folder/c-$file.csv" || fail "the compare CSV export under $folder"
  [ -s "$folder/c-$file.md" ] || fail "the compare Markdown export under $folder"

  "$wine" "$cli" --workloads=fib -n 20 --json "$folder/nowhere/$file.json" >out.txt 2>err.txt
  iconv -f UTF-8 -t UTF-8 err.txt >/dev/null 2>&1 || fail "standard error is not UTF-8: $(od -c err.txt | head)"
  grep -q "'$folder/nowhere/$file.json': No such file or directory" err.txt ||
    fail "the refused name printed back: $(cat err.txt)"
done

# The history: runs finishing together each keep theirs, and ids go on past 2^32. The user's
# history is in the prefix's profile (Wine sets LOCALAPPDATA from its registry, whatever the
# caller's environment says): found there after a run, or through cmd.exe when the profile is
# elsewhere. Earlier cases have saved runs already, so the folder is there.
"$wine" "$cli" --workloads=fib -n 1 -i1 --quiet >/dev/null 2>err.txt || fail "a run to save: $(cat err.txt)"
history=$(find "${WINEPREFIX:-$HOME/.wine}/drive_c/users" -type d -path '*/Tandrel Threads/history' \
  2>/dev/null | head -1)
if [ -z "$history" ]; then
  local_data=$("$wine" cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
  history=$("$wine" winepath -u "$local_data\Tandrel Threads\history" </dev/null 2>/dev/null | tr -d '\r')
fi
runs() { find "$history" -maxdepth 1 -name 'run-*.json' 2>/dev/null | wc -l; }
last=$(find "$history" -maxdepth 1 -name 'run-*.json' 2>/dev/null | head -1)
[ -n "$last" ] && cp "$last" "$history/run-4294967295.json" ||
  fail "no run saved in '$history' (WINEPREFIX '${WINEPREFIX:-}', HOME '${HOME:-}')"
before=$(runs)
pids=()
for _ in 1 2 3 4; do
  "$wine" "$cli" --workloads=fib -n 1 -i1 --quiet >/dev/null 2>>together.txt &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || fail "a run started beside others failed: $(cat together.txt)"
done
[ "$(runs)" -eq $((before + 4)) ] || fail "4 runs at once: the history went from $before to $(runs) runs"
[ -f "$history/run-4294967299.json" ] || fail "ids after run-4294967295: $(ls "$history" | tr '\n' ' ')"
"$wine" "$cli" --history >out.txt 2>err.txt || fail "--history: $(cat err.txt)"
grep -q '^@4294967299 ' out.txt || fail "the listing after 2^32: $(tail -3 out.txt)"

# In a console: a pseudo-terminal, which Wine makes the program's console. The program's name
# is relative, for cmd.exe.
cp "$cli" tandrel-bench-cli.exe
in_console() { timeout 60 script -qec "$1" /dev/null 2>/dev/null | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g'; }

# A console whose code page is 850: the program's UTF-8 shows correctly while it runs (a name
# outside the ASCII range, the full blocks of the bars), and the code page, which is the
# console's and not the program's, is 850 again after it ends.
shown=$(in_console "$wine cmd /c 'chcp 850 >nul & tandrel-bench-cli.exe --compare José/résumé.json & chcp'" </dev/null)
case $shown in
  *"José/résumé.json  "*"|█"*"Active code page: 850") ;;
  *) fail "UTF-8 in a console of code page 850, and the code page after the program: $shown" ;;
esac

# Started from a shell, the program ends at once; in a console of its own (a double-click), it
# waits for Enter. Enter is typed until the program ends: keys typed before it asks are dropped.
shown=$(in_console "$wine cmd /c tandrel-bench-cli.exe --version" </dev/null)
status=$?
[ "$status" -eq 0 ] || fail "from a shell the program did not end by itself ($status): $shown"
case $shown in *"Press Enter"*) fail "from a shell the program waited for Enter: $shown" ;; esac
shown=$(while printf '\n'; do sleep 0.2; done 2>/dev/null |
  in_console "$wine tandrel-bench-cli.exe --version")
status=$?
case $shown in
  *"Press Enter to close this window."*) ;;
  *) fail "in a console of its own the program did not wait for Enter ($status): $shown" ;;
esac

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
