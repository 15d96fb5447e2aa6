#!/usr/bin/env bash
# Checks that every include points down the layers, as the README's map states them:
#
#   the programs' top files   the window program's entry and its history, the display probe
#   cli/                      the console runner
#   reports/                  what both programs record, write and read
#   app/ (the form)           the window's form and the records it hands out
#   stats/ common/ workloads/ sysinfo/ platform/
#
# A file may include its own layer and those below it, never one above; the window program's
# files include nothing of cli/ either, since it links no console runner. reports/ also reaches
# no platform/window/ header, neither directly nor through a header it includes: it takes the
# form's records, never the window.
#
# Usage: check-layers.sh [ROOT]
#        check-layers.sh --programs WINDOW-PROGRAM CONSOLE-PROGRAM
# The second form reads the two programs' symbols (with $NM, default nm): the window program
# carries none of the console runner's options, run or live line, which the console runner's own
# program shows to be the names to look for.
set -euo pipefail

if [ "${1:-}" = --programs ]; then
  nm=${NM:-nm}
  window=$2
  console=$3
  runner='TCliOptions|TConsoleRun|TLiveDisplay'
  # Read whole before matching: grep -q would stop reading early, and nm then fails on a
  # closed pipe.
  window_symbols=$("$nm" -C "$window")
  console_symbols=$("$nm" -C "$console")
  if ! grep -Eq "$runner" <<<"$console_symbols"; then
    echo "FAILED: $(basename "$console") shows none of $runner: the check would prove nothing"
    exit 1
  fi
  if ! grep -q TfrmThreads <<<"$window_symbols"; then
    echo "FAILED: no symbols read from $(basename "$window")"
    exit 1
  fi
  if found=$(grep -E "$runner" <<<"$window_symbols"); then
    echo "FAILED: $(basename "$window") carries the console runner's parts:"
    head -n 10 <<<"$found"
    exit 1
  fi
  echo "$(basename "$window") carries none of $runner"
  exit 0
fi

root=${1:-$(dirname "$0")/..}
cd "$root"

# Every file of the layers, and each of its includes of the project's files as "FILE INCLUDED".
files=$(find app cli reports stats common workloads sysinfo platform -type f \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | sort)
if [ -z "$files" ]; then
  echo "FAILED: no source files found under $PWD"
  exit 1
fi
# shellcheck disable=SC2086 # the paths hold no blanks
edges=$(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $files |
  sed 's/^\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1 \2/' || true)

awk -v checked="$(wc -l <<<"$files")" '
  # The layer of a path, higher further up; -1 for a path in no layer (tests, generated headers).
  # Above cli/ are the files of app/ that belong to a program: the window program'"'"'s entry, the
  # window'"'"'s history (built into that program and its tests alone) and the display probe.
  function layer(path) {
    if (path ~ /^app\/(TandrelThreads\.cpp|WindowHistory\.(h|cpp)|DisplayProbe\.cpp)$/) return 4
    if (path ~ /^cli\//) return 3
    if (path ~ /^reports\//) return 2
    if (path ~ /^app\//) return 1
    if (path ~ /^(stats|common|workloads|sysinfo|platform)\//) return 0
    return -1
  }
  # Whether a header reaches platform/window/, itself or through the headers it includes.
  function window(header,    i) {
    if (header in reach) return reach[header]
    reach[header] = 0  # a cycle of includes adds nothing
    if (header ~ /^platform\/window\//) return reach[header] = 1
    for (i = 1; i <= count[header]; i++) {
      if (window(inc[header, i])) return reach[header] = 1
    }
    return 0
  }
  { from[NR] = $1; to[NR] = $2; inc[$1, ++count[$1]] = $2 }
  END {
    for (n = 1; n <= NR; n++) {
      if (layer(to[n]) > layer(from[n])) {
        print "FAILED: " from[n] " includes " to[n] ", a layer above it"
        failures++
      } else if (layer(from[n]) == 4 && to[n] ~ /^cli\//) {
        print "FAILED: " from[n] " includes " to[n] ": the window program has no console runner"
        failures++
      } else if (from[n] ~ /^reports\// && window(to[n])) {
        print "FAILED: " from[n] " includes " to[n] ", which reaches the window layer (platform/window/)"
        failures++
      }
    }
    if (failures > 0) {
      print failures " include(s) point up the layers; see the README'"'"'s map"
      exit 1
    }
    print checked " files: every include points down the layers"
  }
' <<<"$edges"
