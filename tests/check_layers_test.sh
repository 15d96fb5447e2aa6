#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails on an include planted where it points
# up, naming the file and the include; an include that points down stays allowed.
# Usage: check_layers_test.sh CHECK-LAYERS-SCRIPT SOURCE-ROOT
set -uo pipefail
script=$1
source_root=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

if ! out=$(bash "$script" "$source_root" 2>&1); then
  echo "FAILED: the tree itself does not pass:"
  echo "$out"
  failures=$((failures + 1))
fi

# FILE INCLUDED EXPECTED: EXPECTED is "up" when the check must refuse it, "down" when it must not.
cases=(
  "reports/RunRecord.h cli/ConsoleRun.h up"
  "reports/RunHtml.cpp platform/window/Forms.h up"
  "reports/JsonReport.cpp app/ThSort.h up"
  "reports/HistorySaving.h app/WindowHistory.h up"
  "app/ThSort.cpp reports/JsonReport.h up"
  "app/TestRecords.h cli/CliOptions.h up"
  "cli/ConsoleRun.cpp app/WindowHistory.h up"
  "stats/Summary.cpp reports/RunRecord.h up"
  "platform/window/Forms.h app/TestRecords.h up"
  "reports/RunRecorder.cpp app/TestRecords.h down"
  "cli/RunReports.cpp app/ThSort.h down"
  "app/WindowHistory.cpp cli/CliOptions.h up"
  "app/TandrelThreads.cpp reports/HistorySaving.h down"
)
tree="$scratch/tree"
mkdir -p "$tree"
for folder in app cli reports stats common workloads sysinfo platform; do
  cp -R "$source_root/$folder" "$tree/"
done
for entry in "${cases[@]}"; do
  read -r file included expected <<<"$entry"
  printf '#include "%s"\n' "$included" >>"$tree/$file"
  out=$(bash "$script" "$tree" 2>&1)
  status=$?
  cp "$source_root/$file" "$tree/$file"  # planted in this case only
  if [ "$expected" = up ]; then
    if [ "$status" -eq 0 ]; then
      echo "FAILED: $file including $included passed the check"
      failures=$((failures + 1))
    elif ! grep -qF "FAILED: $file includes $included" <<<"$out"; then
      echo "FAILED: $file including $included: the check did not name it:"
      echo "$out"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 0 ]; then
    echo "FAILED: $file including $included, which points down, was refused:"
    echo "$out"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -eq 0 ]; then
  echo "the layer check passes on the tree and refuses every planted upward include"
fi
exit "$failures"
