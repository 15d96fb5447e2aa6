// The delay from a worker's end (its Execute returning) to its completion handler running on
// the main thread: the queue, the wake-up of the main thread's event loop and the call.
//
// The worker first keeps its processor busy for busy_ms, long enough for the main thread to
// have entered its event loop and gone to sleep there, as it has while a real workload runs;
// then it takes its end stamp as the last act of Execute. Each iteration is one handoff; the
// run reports the median and the worst of them. The longer busy period shows what a longer
// sleep of the main thread adds: on a virtual machine an idle processor sinks deeper and
// takes longer to wake.
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

#include "bench/Stats.h"
#include "bench/WorkerRun.h"
#include "platform/system/Thread.h"

namespace {

using bench::Clock;

class TStampedWorker final : public plat::TThread {
 public:
  TStampedWorker(std::chrono::milliseconds busy, plat::TNotifyEvent onTerminate) : busy_(busy) {
    FreeOnTerminate = true;
    OnTerminate = std::move(onTerminate);
    Start();  // last: the thread sees a complete worker
  }

  // Written by the worker before its handoff, read by the handler while the worker waits.
  Clock::time_point executeEnded;

 protected:
  void Execute() override {
    // Busy, not asleep: a sleeping worker would let its processor idle, which a real one
    // never does, and waking an idle processor is slower.
    const Clock::time_point until = Clock::now() + busy_;
    while (Clock::now() < until) {
    }
    executeEnded = Clock::now();
  }

 private:
  std::chrono::milliseconds busy_;
};

void Handoff(benchmark::State& state) {
  const std::chrono::milliseconds busy(state.range(0));
  std::vector<double> delays;
  delays.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    double delay = 0.0;
    const bool completed = bench::RunUntilCompleted(
        1,
        [busy](plat::TNotifyEvent onTerminate) {
          new TStampedWorker(busy, std::move(onTerminate));
        },
        [&delay](plat::TObject* sender) {
          const Clock::time_point handled = Clock::now();
          delay = bench::Seconds(handled - static_cast<TStampedWorker*>(sender)->executeEnded);
        });
    if (!completed || !bench::WaitForWorkersToEnd()) {
      state.SkipWithError("the worker did not complete");
      break;
    }
    state.SetIterationTime(delay);
    delays.push_back(delay);
  }
  state.counters["median_us"] = bench::Median(delays) * 1e6;
  state.counters["p99_us"] = bench::Quantile(delays, 0.99) * 1e6;
  state.counters["worst_us"] = bench::Worst(delays) * 1e6;
}

BENCHMARK(Handoff)->ArgName("busy_ms")->Arg(1)->Iterations(1000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(Handoff)->ArgName("busy_ms")->Arg(20)->Iterations(250)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace
