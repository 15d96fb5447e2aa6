// Warnings that a measurement may not be trusted: the machine was not set up for
// benchmarking, the build was not an optimised one, or the times themselves show it.
// Each is a sentence without the program's name; the caller writes it to standard error and
// into the JSON report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One iteration named in a warning that stands for many.
struct TWarnedIteration {
  int iteration;  // from 1
  long double seconds;
};

struct TRunWarning {
  std::string kind;  // "governor", "load", "build", "outlier", "disturbed", "clock"
  std::string message;
  // A warning that stands for many iterations of one workload says how many of how many
  // judged, and names the few worst: a long run's warnings stay as few as its workloads.
  std::optional<std::size_t> count{};
  std::size_t judged = 0;
  std::vector<TWarnedIteration> worst{};  // at most kWarnedIterationsListed, worst first
};

inline constexpr std::size_t kWarnedIterationsListed = 5;

// A governor other than "performance" lets the clock speed change under the workers.
std::optional<TRunWarning> GovernorWarning(const std::optional<std::string>& governor);

// More runnable tasks than idle processors: the workers will share processors with them.
std::optional<TRunWarning> LoadWarning(std::optional<double> loadAverage,
                                       std::optional<double> idleProcessors);

// `buildType` as CMake names it; `sanitizer` empty for none.
std::optional<TRunWarning> BuildWarning(bool optimised, const std::string& buildType,
                                        const std::string& sanitizer);

// One worker's time in one iteration.
struct TTimedWorker {
  int iteration;     // from 1
  std::string name;  // "Pi(15000)"
  long double wallSeconds;
  std::optional<long double> cpuSeconds;
  // The step of the processor-time clock (ThreadCpuClockResolution), 0 when it is fine.
  long double cpuResolution = 0.0L;
};

// The share by which processor time may fall short of wall time before a worker counts as
// disturbed, and the shortfall below which nothing is said: starting a thread and handing its
// completion to the main thread take wall time but no processor time of the worker's, which
// on a run of a few milliseconds is more than the share.
inline constexpr long double kDisturbedShare = 0.05L;
inline constexpr long double kDisturbedMinimumSeconds = 0.010L;
// A coarse processor-time clock is a step behind at either reading: a shortfall of up to two
// of its steps says nothing about the worker (Windows counts in 15.6 ms steps).
inline constexpr long double kDisturbedClockSteps = 2.0L;

std::optional<TRunWarning> DisturbanceWarning(const TTimedWorker& worker);

// The disturbance warnings of one workload over a run: the first few are given as they
// happen, the rest only counted, so that a machine busy through a run of a million
// iterations neither floods standard error nor fills the memory with warnings.
class TDisturbanceTally {
 public:
  static constexpr std::size_t kShown = 5;

  // The warning to give now, if the worker was disturbed and the first few are not yet given.
  std::optional<TRunWarning> Add(const TTimedWorker& worker);
  // At the end: one warning counting every disturbed iteration, when some were not shown.
  std::optional<TRunWarning> Closing(const std::string& name) const;

 private:
  std::size_t iterations_ = 0;
  std::size_t disturbed_ = 0;
};

// Times that lie far from the others by the median absolute deviation (modified z-score above
// 3.5), in one warning for the workload however many there are: how many of the times, the
// worst of them, and the advice to warm up when the first iteration is among the slow ones.
// `seconds` are the workload's stored times, the n-th of them the (n * stride + 1)-th
// iteration's; `iterations`: how many iterations they were taken from (more than the times
// when only a sample of a long run was kept); `warmup`: the warm-up iterations that ran
// before. Besides one copy of the times it needs no memory that grows with them.
inline constexpr long double kOutlierScore = 3.5L;
std::optional<TRunWarning> OutlierWarning(const std::string& name,
                                          const std::vector<long double>& seconds,
                                          std::size_t stride, std::size_t iterations, int warmup);

// The processors' clock fell more than this share below its value at an iteration's start.
inline constexpr double kClockFallShare = 0.10;

// `startMhz`: the clock at the iteration's start; `lowestMhz`: the lowest it read after.
std::optional<TRunWarning> ClockFallWarning(int iteration, double startMhz, double lowestMhz);
