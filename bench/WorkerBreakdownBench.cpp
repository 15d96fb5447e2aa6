// Where a worker's extra time goes. A stand-in worker runs exactly what TFibThread or
// TPiThread runs in Execute, with the same stack, and stamps the start and the end of its
// Execute, which splits launch-to-handler into:
//   start_us    launch on the main thread to Execute beginning (thread creation, scheduling)
//   run_us      Execute itself, against direct_us, the same kernel on the calling thread
//   handoff_us  Execute returning to the handler running on the main thread
// Medians over the run; each iteration pairs one direct call with one worker, alternating
// which goes first.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/Kernels.h"
#include "bench/Stats.h"
#include "bench/WorkerRun.h"
#include "platform/system/Thread.h"

namespace {

using bench::Clock;
using bench::FibKernel;
using bench::PiKernel;
using bench::Seconds;
using bench::TimeDirect;

template <class Kernel>
class TStampedWorker final : public plat::TThread {
 public:
  TStampedWorker(std::int32_t n, plat::TNotifyEvent onTerminate) : n_(n) {
    FreeOnTerminate = true;
    OnTerminate = std::move(onTerminate);
    Start(Kernel::StackBytes(n));  // last: the thread sees a complete worker
  }

  // Written on the worker's thread, read by its handler while the worker waits.
  Clock::time_point executeBegan;
  Clock::time_point executeEnded;

 protected:
  void Execute() override {
    executeBegan = Clock::now();
    Kernel::Run(n_, TerminatedFlag());
    executeEnded = Clock::now();
  }

 private:
  std::int32_t n_;
};

struct WorkerStamps {
  Clock::time_point launched, began, ended, handled;
};

template <class Kernel>
bool RunStampedWorker(std::int32_t n, WorkerStamps& stamps) {
  stamps.launched = Clock::now();
  const bool completed = bench::RunUntilCompleted(
      1, [n](plat::TNotifyEvent onTerminate) { new TStampedWorker<Kernel>(n, onTerminate); },
      [&stamps](plat::TObject* sender) {
        stamps.handled = Clock::now();
        const auto* worker = static_cast<TStampedWorker<Kernel>*>(sender);
        stamps.began = worker->executeBegan;
        stamps.ended = worker->executeEnded;
      });
  return completed && bench::WaitForWorkersToEnd();
}

template <class Kernel>
void WorkerBreakdown(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::vector<double> direct, start, run, handoff, extra;
  bool directFirst = true;
  for (auto _ : state) {
    WorkerStamps stamps;
    double d = 0.0;
    bool completed = false;
    if (directFirst) {
      d = TimeDirect<Kernel>(n);
      completed = RunStampedWorker<Kernel>(n, stamps);
    } else {
      completed = RunStampedWorker<Kernel>(n, stamps);
      d = TimeDirect<Kernel>(n);
    }
    directFirst = !directFirst;
    if (!completed) {
      state.SkipWithError("the worker did not complete");
      break;
    }
    const double w = Seconds(stamps.handled - stamps.launched);
    state.SetIterationTime(w);
    direct.push_back(d);
    start.push_back(Seconds(stamps.began - stamps.launched));
    run.push_back(Seconds(stamps.ended - stamps.began));
    handoff.push_back(Seconds(stamps.handled - stamps.ended));
    extra.push_back(w - d);
  }
  state.counters["direct_us"] = bench::Median(direct) * 1e6;
  state.counters["start_us"] = bench::Median(start) * 1e6;
  state.counters["run_us"] = bench::Median(run) * 1e6;
  state.counters["handoff_us"] = bench::Median(handoff) * 1e6;
  state.counters["extra_us"] = bench::Median(extra) * 1e6;
}

BENCHMARK_TEMPLATE(WorkerBreakdown, FibKernel)
    ->Name("WorkerBreakdown/Fib")
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(WorkerBreakdown, PiKernel)
    ->Name("WorkerBreakdown/Pi")
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
