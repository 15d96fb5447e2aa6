// The main thread's processor time during a test of both workloads: Pi(15000) and Fib(n)
// launched together, the main thread waiting in its event loop until both handlers have run.
// It should sleep there, taking a sliver of one core from the two workers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <utility>

#include "bench/WorkerRun.h"
#include "workloads/SortThds.h"

namespace {

using bench::Clock;

constexpr std::int32_t kPiDigits = 15000;

double MainThreadCpuSeconds() {
  timespec used;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void MainThreadCpu(benchmark::State& state) {
  const auto fibN = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const double cpuBefore = MainThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    const bool completed = bench::RunUntilCompleted(
        2,
        [fibN](plat::TNotifyEvent onTerminate) {
          new TPiThread(kPiDigits, onTerminate);  // Pi first, as the program launches them
          new TFibThread(fibN, std::move(onTerminate));
        },
        [](plat::TObject*) {});
    const double wall = bench::Seconds(Clock::now() - start);
    const double cpu = MainThreadCpuSeconds() - cpuBefore;
    if (!completed || !bench::WaitForWorkersToEnd()) {
      state.SkipWithError("the workers did not complete");
      break;
    }
    state.SetIterationTime(wall);
    state.counters["main_cpu_ms"] = cpu * 1e3;
    state.counters["main_cpu_pct"] = 100.0 * cpu / wall;
  }
}

BENCHMARK(MainThreadCpu)
    ->Name("Long/MainThreadCpu/Pi15000+Fib")
    ->Arg(46)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
