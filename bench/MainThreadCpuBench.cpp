// The main thread's processor time during a test of both workloads: Pi(15000) and Fib(n)
// launched together, the main thread waiting in its event loop until both handlers have run.
// It should sleep there, taking a sliver of one core from the two workers.
//
// With the clock sampled, the main thread also turns every 100 ms as the console runner's loop
// does and reads the processors' clock four times a second. The files are a fake sysfs tree of
// a 16-processor desktop, so that the reads cost what they cost there also on a virtual
// machine that exposes none.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "bench/WorkerRun.h"
#include "platform/system/ProcessorClock.h"
#include "reports/ClockSampler.h"
#include "workloads/SortThds.h"

namespace {

using bench::Clock;

constexpr std::int32_t kPiDigits = 15000;

double MainThreadCpuSeconds() {
  timespec used;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// 16 processors with cpufreq and 8 thermal zones, removed at the end.
class FakeSysfs {
 public:
  FakeSysfs() : root_(std::filesystem::temp_directory_path() / "tandrel-bench-sysfs") {
    for (int cpu = 0; cpu < 16; ++cpu) {
      Write("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_cur_freq",
            "3900000\n");
    }
    for (int zone = 0; zone < 8; ++zone) {
      Write("sys/class/thermal/thermal_zone" + std::to_string(zone) + "/temp", "52000\n");
    }
  }
  ~FakeSysfs() { std::filesystem::remove_all(root_); }
  std::string Root() const { return root_.string(); }

 private:
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::filesystem::path root_;
};

void MainThreadCpu(benchmark::State& state) {
  const auto fibN = static_cast<std::int32_t>(state.range(0));
  const bool sampling = state.range(1) != 0;
  const FakeSysfs sysfs;
  const plat::TProcessorClock clock(sysfs.Root());
  for (auto _ : state) {
    TClockSampler sampler([&clock] { return clock.Read(); }, clock.Available());
    QElapsedTimer sinceStart;
    QTimer loopTurn;
    loopTurn.setInterval(100);
    QObject::connect(&loopTurn, &QTimer::timeout, [&] {
      sampler.Tick(static_cast<double>(sinceStart.nsecsElapsed()) * 1e-9, 1);
    });
    const double cpuBefore = MainThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    sinceStart.start();
    if (sampling) {
      loopTurn.start();
    }
    const bool completed = bench::RunUntilCompleted(
        2,
        [fibN](plat::TNotifyEvent onTerminate) {
          new TPiThread(kPiDigits, onTerminate);  // Pi first, as the program launches them
          new TFibThread(fibN, std::move(onTerminate));
        },
        [](plat::TObject*) {});
    loopTurn.stop();
    const double wall = bench::Seconds(Clock::now() - start);
    const double cpu = MainThreadCpuSeconds() - cpuBefore;
    if (!completed || !bench::WaitForWorkersToEnd()) {
      state.SkipWithError("the workers did not complete");
      break;
    }
    state.SetIterationTime(wall);
    state.counters["main_cpu_ms"] = cpu * 1e3;
    state.counters["main_cpu_pct"] = 100.0 * cpu / wall;
    state.counters["clock_samples"] = static_cast<double>(sampler.Series().samples.size());
  }
}

BENCHMARK(MainThreadCpu)
    ->Name("Long/MainThreadCpu/Pi15000+Fib")
    ->ArgNames({"n", "clock"})
    ->Args({46, 0})
    ->Args({46, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One reading of the clock and the temperature from the same tree.
void ProcessorClockRead(benchmark::State& state) {
  const FakeSysfs sysfs;
  const plat::TProcessorClock clock(sysfs.Root());
  for (auto _ : state) {
    benchmark::DoNotOptimize(clock.Read());
  }
}

BENCHMARK(ProcessorClockRead)->Unit(benchmark::kMicrosecond);

}  // namespace
