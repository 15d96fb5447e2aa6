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

// What a warning is of; the report names it by WarningKindName.
enum class TWarningKind { governor, load, build, outlier, disturbed, clock, placement };

// The kind's name in the report: "governor", "load", "build", "outlier", "disturbed", "clock",
// "placement".
constexpr const char* WarningKindName(TWarningKind kind) {
  switch (kind) {
    case TWarningKind::governor:
      return "governor";
    case TWarningKind::load:
      return "load";
    case TWarningKind::build:
      return "build";
    case TWarningKind::outlier:
      return "outlier";
    case TWarningKind::disturbed:
      return "disturbed";
    case TWarningKind::clock:
      return "clock";
    case TWarningKind::placement:
      return "placement";
  }
  return "";
}

struct TRunWarning {
  TWarningKind kind;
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

// The disturbances of one workload's workers over a run, in one warning at its end however
// many workers ran (every iteration starts new ones, and --copies runs many at once): "Pi(15000):
// 7 of 16 workers were descheduled (6–36 % of their time)", the workers counted over every
// iteration, with the iterations of the worst few in the JSON report. A warning per worker would
// bury everything else on a busy machine, and a run of a million iterations must not fill the
// memory with warnings.
class TDisturbanceTally {
 public:
  // Counts one worker's time. Returns none: nothing is said while the run goes on. (The
  // return value stays for the callers that print what it gives.)
  std::optional<TRunWarning> Add(const TTimedWorker& worker);
  // At the end: the one warning, when any worker was disturbed.
  std::optional<TRunWarning> Closing(const std::string& name) const;

  std::size_t Disturbed() const { return disturbed_; }

 private:
  struct TWorst {
    TWarnedIteration iteration;
    long double cpuSeconds;
    long double share;  // of the wall time not computed
  };

  std::size_t workers_ = 0;
  std::size_t disturbed_ = 0;
  long double lowestShare_ = 0.0L;
  long double highestShare_ = 0.0L;
  std::vector<TWorst> worst_;  // at most kWarnedIterationsListed, worst first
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
