// One Elapsed() of the program's stopwatch per time source, against the bare clock read that
// it wraps. Elapsed is the bare read plus a subtraction and a division, so the two should cost
// nearly the same.
//
// ReadAndDivide is the least any Elapsed can do: the bare read, the subtraction from a start
// reading and the division by the rate in extended precision, with no stopwatch around them.
// The gap between it and the bare read is the arithmetic's own cost; the gap between Elapsed
// and it is what the stopwatch adds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

#include "common/StopWatch.h"
#include "platform/system/TimeServices.h"
#include "platform/system/TimeStampCounter.h"

namespace {

// One stopwatch for all sources, as the program has one: calibrated once, briefly. Held
// statically, like the window's field, so its fields are read from memory on every call.
TStopWatch& SharedStopWatch() {
  static TStopWatch* const stopWatch = [] {
    auto* made = new TStopWatch;
    made->SetCalibrationMs(100);
    made->GetCpuSpeed(false);
    return made;
  }();
  return *stopWatch;
}

template <TTimerSource Source>
void Elapsed(benchmark::State& state) {
  TStopWatch& stopWatch = SharedStopWatch();
  stopWatch.SetTimerSource(Source);
  stopWatch.Start();
  for (auto _ : state) {
    benchmark::DoNotOptimize(stopWatch.Elapsed());
  }
  if (Source == tsTimeStampCounter) {
    state.counters["tsc_hz"] = static_cast<double>(stopWatch.cpuSpeed());
    state.counters["tsc_overhead"] = static_cast<double>(stopWatch.tscOverhead());
  }
}

void ClockGettimeMonotonic(benchmark::State& state) {
  for (auto _ : state) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
  }
}

void QueryPerformanceCounter(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t count;
    plat::QueryPerformanceCounter(count);
    benchmark::DoNotOptimize(count);
  }
}

void GetTickCount(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(plat::GetTickCount());
  }
}

// A start reading and rates the compiler cannot fold into the loop.
struct FloorOperands {
  std::int64_t start = 1;
  std::int64_t tscOverhead = 22;
  long double performanceFrequency = 1e9L;
  long double tickRate = 1000.0L;
  long double tscRate = 2.6e9L;
};

FloorOperands& Operands() {
  static FloorOperands operands;
  benchmark::DoNotOptimize(&operands);
  return operands;
}

long double Divide(std::int64_t ticks, long double perSecond) {
  return static_cast<long double>(ticks) / perSecond;
}

void PerformanceCounterAndDivide(benchmark::State& state) {
  const FloorOperands& op = Operands();
  for (auto _ : state) {
    std::int64_t count;
    plat::QueryPerformanceCounter(count);
    benchmark::DoNotOptimize(Divide(count - op.start, op.performanceFrequency));
  }
}

void TickCountAndDivide(benchmark::State& state) {
  const FloorOperands& op = Operands();
  for (auto _ : state) {
    const auto count = static_cast<std::int64_t>(plat::GetTickCount());
    benchmark::DoNotOptimize(Divide(count - op.start, op.tickRate));
  }
}

void TimeStampCounterAndDivide(benchmark::State& state) {
  const FloorOperands& op = Operands();
  for (auto _ : state) {
    const std::int64_t count = plat::ReadTimeStampCounter();
    benchmark::DoNotOptimize(Divide(count - op.start - op.tscOverhead, op.tscRate));
  }
}

#if defined(__x86_64__) || defined(__i386__)
void Rdtsc(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(__rdtsc());  // TimeStampCounter.h brings in the intrinsic
  }
}
#endif

void ReadTimeStampCounter(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(plat::ReadTimeStampCounter());
  }
}

BENCHMARK(ClockGettimeMonotonic)->Name("Read/clock_gettime_MONOTONIC");
BENCHMARK(QueryPerformanceCounter)->Name("Read/QueryPerformanceCounter");
BENCHMARK(PerformanceCounterAndDivide)->Name("ReadAndDivide/QueryPerformanceCounter");
BENCHMARK_TEMPLATE(Elapsed, tsPerformanceCounter)->Name("Elapsed/tsPerformanceCounter");
BENCHMARK(GetTickCount)->Name("Read/GetTickCount");
BENCHMARK(TickCountAndDivide)->Name("ReadAndDivide/GetTickCount");
BENCHMARK_TEMPLATE(Elapsed, tsTickCount)->Name("Elapsed/tsTickCount");
#if defined(__x86_64__) || defined(__i386__)
BENCHMARK(Rdtsc)->Name("Read/rdtsc");
#endif
BENCHMARK(ReadTimeStampCounter)->Name("Read/ReadTimeStampCounter");
BENCHMARK(TimeStampCounterAndDivide)->Name("ReadAndDivide/ReadTimeStampCounter");
BENCHMARK_TEMPLATE(Elapsed, tsTimeStampCounter)->Name("Elapsed/tsTimeStampCounter");

}  // namespace
