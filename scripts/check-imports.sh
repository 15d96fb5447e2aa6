#!/usr/bin/env bash
# Checks that each Windows program imports only DLLs that every Windows has: the system's
# KERNEL32, USER32, GDI32, ADVAPI32 and POWRPROF (the processors' clock) and the C runtime it ships (msvcrt, or the universal CRT),
# so that no libstdc++, libgcc or winpthread DLL must sit beside it.
# Usage: check-imports.sh PROGRAM.exe...
set -euo pipefail

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|POWRPROF|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
shopt -s nocasematch  # Windows names DLLs in any case: kernel32.dll is KERNEL32.dll
failures=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ -z "$dlls" ]; then
    echo "FAILED: $program: no import table read"
    failures=$((failures + 1))
    continue
  fi
  while read -r dll; do
    if [[ ! "$dll" =~ $allowed ]]; then
      echo "FAILED: $(basename "$program") imports $dll"
      failures=$((failures + 1))
    fi
  done <<<"$dlls"
  echo "$(basename "$program"): $(echo $dlls)"
done
exit "$failures"
