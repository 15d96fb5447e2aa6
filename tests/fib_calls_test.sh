#!/usr/bin/env bash
# fib_calls_test.sh PROGRAM...: reads the machine code of the Fibonacci kernel in each PROGRAM
# and checks that it still makes both recursive calls. The benchmark times the whole call
# tree; an optimiser that turns one call into a loop or inlines the function into itself
# would time much less work under the same name. Exactly two calls to itself must remain.
set -euo pipefail

symbol=_ZN9workloads8BasicFibINS_10NoFibProbeEEEiiRKSt6atomicIbE
case $(uname -m) in
  x86_64 | i?86) ;;
  *)
    echo "SKIP: the call check reads x86 code only"
    exit 77
    ;;
esac

for program in "$@"; do
  code=$(objdump -d --no-show-raw-insn "--disassemble=$symbol" "$program")
  body=$(sed -n "/<$symbol>:/,/^\$/p" <<<"$code")
  [ -n "$body" ] || { echo "FAIL: $program has no $symbol" >&2; exit 1; }
  calls=$(grep -cE "call[a-z]* +[0-9a-f]+ <$symbol>" <<<"$body" || true)
  jumps=$(grep -cE "jmp[a-z]* +[0-9a-f]+ <$symbol>" <<<"$body" || true)
  if [ "$calls" -ne 2 ] || [ "$jumps" -ne 0 ]; then
    echo "FAIL: $program: the kernel calls itself $calls times and jumps to its start $jumps" \
      "times (2 and 0 expected):" >&2
    echo "$body" >&2
    exit 1
  fi
  echo "PASS: $program: two calls to itself"
done
