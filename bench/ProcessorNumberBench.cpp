// What a placed worker adds to its own interval by reading the processor it runs on at its
// start and at its end: two CurrentProcessor() calls. Against the stopwatch's own read
// (StopWatchReadBench) and a worker's tenths of a second, they must not show.
//
// Unpinned and pinned: on Linux the answer comes from the vDSO or the rseq area in either case,
// and pinning should change nothing; a thread that moves between reads pays nothing more.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/system/CurrentProcessor.h"
#include "platform/system/ProcessorTopology.h"
#include "platform/system/ThreadPlacement.h"

namespace {

void CurrentProcessorUnpinned(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(plat::CurrentProcessor());
  }
}

// Google Benchmark runs each benchmark on a thread of its own, so the binding ends with it.
void CurrentProcessorPinned(benchmark::State& state) {
  const std::vector<int> usable = plat::UsableProcessors();
  std::string error;
  if (usable.empty() || !plat::PinCurrentThread(usable.back(), error)) {
    state.SkipWithError(("cannot pin: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(plat::CurrentProcessor());
  }
  state.counters["processor"] = usable.back();
}

// Binding itself, once per placed worker at its start: a system call, paid before the
// worker's interval begins.
void PinCurrentThread(benchmark::State& state) {
  const std::vector<int> usable = plat::UsableProcessors();
  std::string error;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plat::PinCurrentThread(usable[next], error));
    next = (next + 1) % usable.size();
  }
}

BENCHMARK(CurrentProcessorUnpinned)->Threads(1);
BENCHMARK(CurrentProcessorPinned)->Threads(1);
BENCHMARK(PinCurrentThread)->Threads(1);

}  // namespace
