// The time of one Fibonacci call in the program's own build of the kernel: a call of Fib(k)
// makes 2*F(k) - 1 calls, each a stop-flag read, a compare and (above k = 2) two calls and
// an addition.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "workloads/FibKernel.h"
#include "workloads/ResultSink.h"

namespace {

constexpr std::int64_t CallsOfFib(std::int32_t k) {
  std::int64_t previous = 1;  // F(1)
  std::int64_t current = 1;   // F(2)
  for (std::int32_t i = 3; i <= k; ++i) {
    const std::int64_t next = previous + current;
    previous = current;
    current = next;
  }
  return 2 * current - 1;
}

static_assert(CallsOfFib(3) == 3);
static_assert(CallsOfFib(46) == 3'672'623'805);

void FibPerCall(benchmark::State& state) {
  const auto k = static_cast<std::int32_t>(state.range(0));
  const std::atomic<bool> terminated{false};
  for (auto _ : state) {
    workloads::KeepResult(workloads::Fib(k, terminated));
  }
  // Seconds per call, shown as e.g. "1.6ns".
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(CallsOfFib(k)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(FibPerCall)->Arg(25)->Arg(30)->Arg(35)->Unit(benchmark::kMillisecond);

}  // namespace
