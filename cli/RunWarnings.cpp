#include "cli/RunWarnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Numbers in warnings are plain: a warning is read by people and by log scanners alike.
std::string Fixed(long double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

long double Median(std::vector<long double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0L;
}

}  // namespace

std::optional<TRunWarning> GovernorWarning(const std::optional<std::string>& governor) {
  if (!governor || *governor == "performance") {
    return std::nullopt;
  }
  return TRunWarning{"governor", "the CPU frequency scaling governor is '" + *governor +
                                     "', not 'performance': the processors' clock may change "
                                     "during the test and the times with it"};
}

std::optional<TRunWarning> LoadWarning(std::optional<double> loadAverage,
                                       std::optional<double> idleProcessors) {
  if (!loadAverage || !idleProcessors || !(*loadAverage > *idleProcessors)) {
    return std::nullopt;
  }
  return TRunWarning{"load", "the one-minute load average at start-up (" + Fixed(*loadAverage, 2) +
                                 ") exceeds the number of idle processors (" +
                                 Fixed(*idleProcessors, 2) +
                                 "): other programs compete with the workers"};
}

std::optional<TRunWarning> BuildWarning(bool optimised, const std::string& buildType,
                                        const std::string& sanitizer) {
  if (!sanitizer.empty()) {
    return TRunWarning{"build", "this is a " + sanitizer +
                                    " sanitizer build: its times are not comparable with an "
                                    "optimised build's"};
  }
  if (!optimised || buildType == "Debug") {
    return TRunWarning{"build", "this is a debug build (" +
                                    (buildType.empty() ? std::string("no build type") : buildType) +
                                    "): its times are not comparable with an optimised build's"};
  }
  return std::nullopt;
}

std::optional<TRunWarning> DisturbanceWarning(const TTimedWorker& worker) {
  if (!worker.cpuSeconds || !(worker.wallSeconds > 0.0L)) {
    return std::nullopt;
  }
  const long double shortfall = worker.wallSeconds - *worker.cpuSeconds;
  if (shortfall <= worker.wallSeconds * kDisturbedShare || shortfall < kDisturbedMinimumSeconds) {
    return std::nullopt;
  }
  return TRunWarning{"disturbed", "iteration " + std::to_string(worker.iteration) + ", worker " +
                                      worker.name + ": its thread computed for " +
                                      Fixed(*worker.cpuSeconds, 3) + " s of " +
                                      Fixed(worker.wallSeconds, 3) + " s (" +
                                      Fixed(shortfall / worker.wallSeconds * 100.0L, 0) +
                                      " % short): it was descheduled or the process was suspended"};
}

std::vector<TRunWarning> OutlierWarnings(const std::vector<TTimedWorker>& times) {
  std::vector<TRunWarning> warnings;
  if (times.size() < 3) {
    return warnings;  // two values are never far from their own median
  }
  std::vector<long double> values;
  for (const TTimedWorker& t : times) {
    values.push_back(t.wallSeconds);
  }
  const long double median = Median(values);
  std::vector<long double> deviations;
  for (const long double v : values) {
    deviations.push_back(std::fabs(v - median));
  }
  const long double mad = Median(deviations);
  if (!(mad > 0.0L)) {
    // Most times are identical (a clock too coarse for the work): no scale to judge by.
    return warnings;
  }
  // 0.6745 makes the deviation comparable with a standard deviation for normal data.
  for (const TTimedWorker& t : times) {
    const long double score = 0.6745L * (t.wallSeconds - median) / mad;
    if (std::fabs(score) > kOutlierScore) {
      warnings.push_back({"outlier", t.name + " in iteration " + std::to_string(t.iteration) +
                                         " took " + Fixed(t.wallSeconds, 3) +
                                         " s, a statistical outlier (median " + Fixed(median, 3) +
                                         " s, median absolute deviation " + Fixed(mad, 3) + " s)"});
    }
  }
  return warnings;
}

std::optional<TRunWarning> ClockFallWarning(int iteration, double startMhz, double lowestMhz) {
  if (!(lowestMhz < startMhz * (1.0 - kClockFallShare))) {
    return std::nullopt;
  }
  // Tenths of a GHz, unless both round alike (a clock under 1 GHz): then hundredths.
  int decimals = 1;
  while (decimals < 3 &&
         Fixed(startMhz / 1000.0, decimals) == Fixed(lowestMhz / 1000.0, decimals)) {
    ++decimals;
  }
  return TRunWarning{"clock", "the clock fell from " + Fixed(startMhz / 1000.0, decimals) + " to " +
                                  Fixed(lowestMhz / 1000.0, decimals) + " GHz during iteration " +
                                  std::to_string(iteration) + ": thermal or power limits"};
}
