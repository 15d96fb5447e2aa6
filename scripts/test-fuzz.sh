#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with Clang and runs each one from its seed corpus in
# fuzz/corpus/<target>/ (every input found to fail once stays there). A crash, a sanitizer report
# or a broken property fails the run; the input that did it is left in build/fuzz/ to be turned
# into a unit test and a corpus file.
#
# CI must give the same verdict for the same tree, so by default each target runs a fixed number
# of inputs (TANDREL_FUZZ_RUNS, 150000: about 25 s for the slowest target here) from a fixed seed
# (TANDREL_FUZZ_SEED, 1); TANDREL_FUZZ_SECONDS (60) only caps a slow machine. To explore, give
# another seed (0 lets libFuzzer pick one) and more runs: TANDREL_FUZZ_SEED=0 TANDREL_FUZZ_RUNS=-1
# TANDREL_FUZZ_SECONDS=600 fuzzes each target for ten minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-deps.sh clang libclang-rt-14-dev
seconds=${TANDREL_FUZZ_SECONDS:-60}
runs=${TANDREL_FUZZ_RUNS:-150000}
seed=${TANDREL_FUZZ_SEED:-1}
dir=build/fuzz
targets=(fuzz_strtoint fuzz_format fuzz_cli_options fuzz_machine_facts fuzz_report_reader
  fuzz_history_listing)

echo "==== $dir"
# Line tables (-g1) are all a crash's stack needs; full debug information slows the build.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DTANDREL_BUILD_FUZZERS=ON \
  -DTANDREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

# One target's run; its verdict line goes to $dir/<target>.verdict, its log beside it.
fuzz_target() {
  local target=$1
  # New inputs go to a scratch directory: the corpus in the tree is only read.
  local scratch
  scratch=$(mktemp -d)
  local log="$dir/$target.log"
  if "$dir/fuzz/$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$dir/$target-" "$scratch" "fuzz/corpus/$target" \
    >"$log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+' "$log" | tail -1)" >"$dir/$target.verdict"
  else
    echo "$target: FAILED (log: $log)" >"$dir/$target.verdict"
  fi
  rm -rf "$scratch"
}

# Each fuzzer is one process on one core: as many run side by side as there are cores. Each
# run is the same whatever runs beside it (a fixed number of inputs from a fixed seed).
jobs=${JOBS:-$(nproc)}
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_target "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  cat "$dir/$target.verdict"
  if grep -q ': FAILED' "$dir/$target.verdict"; then
    tail -40 "$dir/$target.log"
    failed=1
  fi
done
exit "$failed"
