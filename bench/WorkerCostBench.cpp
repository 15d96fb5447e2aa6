// What running a workload as a worker costs over calling its kernel on the calling thread.
//
// A worker is timed from its launch on the main thread to its completion handler running on
// the main thread: thread creation, the work, the handoff through the main thread's queue and
// the event loop's wake-up. The direct call is the same kernel, with the same result sink, on
// the benchmark's own thread.
//
// WorkerExtra pairs the two in every iteration (alternating which goes first, so drift and
// warm caches favour neither) and reports the median of the per-pair differences, which is
// far steadier on a shared machine than the difference of two separate means. Fib(1) does no
// work at all, so its extra cost is the worker's fixed cost by itself.
//
// Long/ runs Fib(46) and Pi(15000), the program's own arguments, once each for the absolute
// times.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bench/Kernels.h"
#include "bench/Stats.h"
#include "bench/WorkerRun.h"

namespace {

using bench::Clock;
using bench::FibKernel;
using bench::PiKernel;
using bench::Seconds;
using bench::TimeDirect;

// Launch to handler; negative when the worker did not complete.
template <class Kernel>
double TimeWorker(std::int32_t n) {
  Clock::time_point handled;
  const Clock::time_point start = Clock::now();
  const bool completed = bench::RunUntilCompleted(
      1, [n](plat::TNotifyEvent onTerminate) { Kernel::Launch(n, std::move(onTerminate)); },
      [&handled](plat::TObject*) { handled = Clock::now(); });
  if (!completed || !bench::WaitForWorkersToEnd()) {
    return -1.0;
  }
  return Seconds(handled - start);
}

template <class Kernel>
void WorkerExtra(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::vector<double> direct, worker, extra;
  bool directFirst = true;
  for (auto _ : state) {
    double d = 0.0;
    double w = 0.0;
    if (directFirst) {
      d = TimeDirect<Kernel>(n);
      w = TimeWorker<Kernel>(n);
    } else {
      w = TimeWorker<Kernel>(n);
      d = TimeDirect<Kernel>(n);
    }
    directFirst = !directFirst;
    if (w < 0.0) {
      state.SkipWithError("the worker did not complete");
      break;
    }
    state.SetIterationTime(w);
    direct.push_back(d);
    worker.push_back(w);
    extra.push_back(w - d);
  }
  state.counters["direct_us"] = bench::Median(direct) * 1e6;
  state.counters["worker_us"] = bench::Median(worker) * 1e6;
  state.counters["extra_us"] = bench::Median(extra) * 1e6;
}

// The processor time of all the process's threads: on a shared machine the wall time of a
// long run includes whatever waits for a processor, and this tells the two apart.
double ProcessCpuSeconds() {
  timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

template <class Kernel>
void WorkerOnce(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const double w = TimeWorker<Kernel>(n);
    if (w < 0.0) {
      state.SkipWithError("the worker did not complete");
      break;
    }
    state.SetIterationTime(w);
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1e3;
  }
}

template <class Kernel>
void DirectOnce(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    state.SetIterationTime(TimeDirect<Kernel>(n));
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1e3;
  }
}

BENCHMARK_TEMPLATE(WorkerExtra, FibKernel)
    ->Name("WorkerExtra/Fib")
    ->Arg(1)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(WorkerExtra, PiKernel)
    ->Name("WorkerExtra/Pi")
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(WorkerOnce, FibKernel)
    ->Name("Long/Worker/Fib")
    ->Arg(46)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DirectOnce, FibKernel)
    ->Name("Long/Direct/Fib")
    ->Arg(46)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WorkerOnce, PiKernel)
    ->Name("Long/Worker/Pi")
    ->Arg(15000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DirectOnce, PiKernel)
    ->Name("Long/Direct/Pi")
    ->Arg(15000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
