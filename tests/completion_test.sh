#!/usr/bin/env bash
# completion_test.sh COMPLETION PROGRAM: drives the generated bash completion the way bash
# does on Tab and checks what it offers against PROGRAM's --help.
set -uo pipefail

completion=$1
program=$2
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$completion" || exit 1

failures=0

# compopt works only while bash itself runs a completion.
compopt() { :; }

# complete LINE: what Tab offers with the cursor at the end of LINE, sorted, on one line. The
# words are split as bash splits them: at blanks, and "=" is a word of its own.
complete() {
  local line=$1 token
  local -a tokens
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  read -ra tokens <<<"$line"
  for token in "${tokens[@]}"; do
    if [[ $token == --*=* ]]; then
      COMP_WORDS+=("${token%%=*}" "=" "${token#*=}")
    else
      COMP_WORDS+=("$token")
    fi
  done
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tandrel_bench_cli tandrel-bench-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ' -
}

expect() {
  local want=$1 line=$2 got
  got=$(complete "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: [$line] offers [$got], expected [$want]" >&2
    failures=$((failures + 1))
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/report.json"

expect "--iterations=" "tandrel-bench-cli --it"
expect "--workloads=" "tandrel-bench-cli -q --wo"
expect "both fib pi" "tandrel-bench-cli -w "
expect "fib" "tandrel-bench-cli --workloads=f"
expect "efficiency performance" "tandrel-bench-cli --place "
expect "" "tandrel-bench-cli --copies "
expect "" "tandrel-bench-cli -i "
expect "" "tandrel-bench-cli --fib-n="
expect "$scratch/report.json" "tandrel-bench-cli --json $scratch/r"
expect "$scratch/report.json" "tandrel-bench-cli --json=$scratch/r"
expect "-" "tandrel-bench-cli --json -"

# Every option --help lists, and nothing else, is offered after "-".
listed=$("$program" --help | grep -oE '^ +(-[A-Za-z0-9], )?--[a-z0-9-]+(=[A-Z]+)?' |
  sed -E 's/^ +//; s/, /\n/; s/=[A-Z]+$/=/' | LC_ALL=C sort | paste -sd' ' -)
[ -n "$listed" ] || { echo "FAIL: --help lists no options" >&2; exit 1; }
expect "$listed" "tandrel-bench-cli -"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: completion"
