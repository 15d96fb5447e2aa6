// Warnings that a measurement may not be trusted: the machine was not set up for
// benchmarking, the build was not an optimised one, or the times themselves show it.
// Each is a sentence without the program's name; the caller writes it to standard error and
// into the JSON report.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TRunWarning {
  std::string kind;  // "governor", "load", "build", "outlier", "disturbed", "clock"
  std::string message;
};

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
};

// The share by which processor time may fall short of wall time before a worker counts as
// disturbed, and the shortfall below which nothing is said: starting a thread and handing its
// completion to the main thread take wall time but no processor time of the worker's, which
// on a run of a few milliseconds is more than the share.
inline constexpr long double kDisturbedShare = 0.05L;
inline constexpr long double kDisturbedMinimumSeconds = 0.010L;

std::optional<TRunWarning> DisturbanceWarning(const TTimedWorker& worker);

// Times that lie far from the others by the median absolute deviation (modified z-score above
// 3.5), one warning per outlying time. All times must be of the same worker.
inline constexpr long double kOutlierScore = 3.5L;
std::vector<TRunWarning> OutlierWarnings(const std::vector<TTimedWorker>& times);

// The processors' clock fell more than this share below its value at an iteration's start.
inline constexpr double kClockFallShare = 0.10;

// `startMhz`: the clock at the iteration's start; `lowestMhz`: the lowest it read after.
std::optional<TRunWarning> ClockFallWarning(int iteration, double startMhz, double lowestMhz);
