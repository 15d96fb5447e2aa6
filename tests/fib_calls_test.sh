#!/usr/bin/env bash
# fib_calls_test.sh PROGRAM...: reads the machine code of the Fibonacci kernel in each PROGRAM
# and checks that it still makes both recursive calls. The benchmark times the whole call
# tree; an optimiser that turns one call into a loop or inlines the function into itself
# would time much less work under the same name. Exactly two calls to itself must remain.
set -euo pipefail

symbol=_ZN9workloads8BasicFibINS_10NoFibProbeEEEiiRKSt6atomicIbE

for program in "$@"; do
  # The program's own processor, not the build machine's: a cross build's programs are read
  # with that processor's objdump. A call or jump to the function's start names the symbol
  # alone; branches inside it name "symbol+0x...".
  machine=$(LC_ALL=C readelf -h "$program" | sed -n 's/^ *Machine: *//p')
  case $machine in
    *X86-64* | *80386*)
      objdump=objdump call='call[a-z]*' jump='jmp[a-z]*'
      ;;
    AArch64)
      objdump=aarch64-linux-gnu-objdump call='bl' jump='(b|b\.[a-z]+|cbn?z|tbn?z)'
      ;;
    *)
      echo "SKIP: the call check reads x86 and AArch64 code only, not $machine"
      exit 77
      ;;
  esac
  if ! command -v "$objdump" >/dev/null; then
    echo "SKIP: no $objdump to read $program with"
    exit 77
  fi
  code=$("$objdump" -d --no-show-raw-insn "--disassemble=$symbol" "$program")
  body=$(sed -n "/<$symbol>:/,/^\$/p" <<<"$code")
  [ -n "$body" ] || { echo "FAIL: $program has no $symbol" >&2; exit 1; }
  calls=$(grep -cE "[[:space:]]$call[[:space:]]+([^[:space:]]+, )*[0-9a-f]+ <$symbol>" <<<"$body" || true)
  jumps=$(grep -cE "[[:space:]]$jump[[:space:]]+([^[:space:]]+, )*[0-9a-f]+ <$symbol>" <<<"$body" || true)
  if [ "$calls" -ne 2 ] || [ "$jumps" -ne 0 ]; then
    echo "FAIL: $program: the kernel calls itself $calls times and jumps to its start $jumps" \
      "times (2 and 0 expected):" >&2
    echo "$body" >&2
    exit 1
  fi
  echo "PASS: $program: two calls to itself"
done
