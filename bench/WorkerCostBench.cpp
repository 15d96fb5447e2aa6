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

#include "bench/Stats.h"
#include "bench/WorkerRun.h"
#include "workloads/FibKernel.h"
#include "workloads/PiKernel.h"
#include "workloads/ResultSink.h"
#include "workloads/SortThds.h"

namespace {

using bench::Clock;
using bench::Seconds;

struct FibWork {
  static void Direct(std::int32_t n) {
    const std::atomic<bool> terminated{false};
    workloads::KeepResult(workloads::Fib(n, terminated));
  }
  static void Launch(std::int32_t n, plat::TNotifyEvent onTerminate) {
    new TFibThread(n, std::move(onTerminate));  // deletes itself after its handler
  }
};

struct PiWork {
  // As the worker's Execute does: a fresh text for every run.
  static void Direct(std::int32_t digits) {
    const std::atomic<bool> terminated{false};
    std::string text;
    workloads::CalcPi(digits, text, terminated);
    workloads::KeepResult(text);
  }
  static void Launch(std::int32_t digits, plat::TNotifyEvent onTerminate) {
    new TPiThread(digits, std::move(onTerminate));
  }
};

template <class Work>
double TimeDirect(std::int32_t n) {
  const Clock::time_point start = Clock::now();
  Work::Direct(n);
  return Seconds(Clock::now() - start);
}

// Launch to handler; negative when the worker did not complete.
template <class Work>
double TimeWorker(std::int32_t n) {
  Clock::time_point handled;
  const Clock::time_point start = Clock::now();
  const bool completed = bench::RunUntilCompleted(
      1, [n](plat::TNotifyEvent onTerminate) { Work::Launch(n, std::move(onTerminate)); },
      [&handled](plat::TObject*) { handled = Clock::now(); });
  if (!completed || !bench::WaitForWorkersToEnd()) {
    return -1.0;
  }
  return Seconds(handled - start);
}

template <class Work>
void WorkerExtra(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::vector<double> direct, worker, extra;
  bool directFirst = true;
  for (auto _ : state) {
    double d = 0.0;
    double w = 0.0;
    if (directFirst) {
      d = TimeDirect<Work>(n);
      w = TimeWorker<Work>(n);
    } else {
      w = TimeWorker<Work>(n);
      d = TimeDirect<Work>(n);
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

template <class Work>
void WorkerOnce(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const double w = TimeWorker<Work>(n);
    if (w < 0.0) {
      state.SkipWithError("the worker did not complete");
      break;
    }
    state.SetIterationTime(w);
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1e3;
  }
}

template <class Work>
void DirectOnce(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    state.SetIterationTime(TimeDirect<Work>(n));
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1e3;
  }
}

BENCHMARK_TEMPLATE(WorkerExtra, FibWork)
    ->Name("WorkerExtra/Fib")
    ->Arg(1)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(WorkerExtra, PiWork)
    ->Name("WorkerExtra/Pi")
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(WorkerOnce, FibWork)
    ->Name("Long/Worker/Fib")
    ->Arg(46)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DirectOnce, FibWork)
    ->Name("Long/Direct/Fib")
    ->Arg(46)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WorkerOnce, PiWork)
    ->Name("Long/Worker/Pi")
    ->Arg(15000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(DirectOnce, PiWork)
    ->Name("Long/Direct/Pi")
    ->Arg(15000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
