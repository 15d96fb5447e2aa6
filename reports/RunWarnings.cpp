#include "reports/RunWarnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "reports/NumberText.h"
#include "stats/Summary.h"

namespace {

// As many significant digits as the value has, up to `digits`: "3.21e-05", "10.2".
std::string Significant(long double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
  return text;
}

// Significant digits enough to show the difference of `a` and `b` to two digits of its own,
// and at least three: 10.0012 beside 10.0001, not 10 beside 10.
int DistinctDigits(long double a, long double b) {
  const long double difference = std::fabs(a - b);
  const long double larger = std::max(std::fabs(a), std::fabs(b));
  if (!(difference > 0.0L) || !std::isfinite(difference)) {
    return 3;
  }
  const int digits = static_cast<int>(std::floor(std::log10(larger))) -
                     static_cast<int>(std::floor(std::log10(difference))) + 2;
  return std::clamp(digits, 3, 17);
}

}  // namespace

std::optional<TRunWarning> GovernorWarning(const std::optional<std::string>& governor) {
  if (!governor || *governor == "performance") {
    return std::nullopt;
  }
  return TRunWarning{TWarningKind::governor,
                     "the CPU frequency scaling governor is '" + *governor +
                         "', not 'performance': the processors' clock may change "
                         "during the test and the times with it"};
}

std::optional<TRunWarning> LoadWarning(std::optional<double> loadAverage,
                                       std::optional<double> idleProcessors) {
  if (!loadAverage || !idleProcessors || !(*loadAverage > *idleProcessors)) {
    return std::nullopt;
  }
  return TRunWarning{TWarningKind::load, "the one-minute load average at start-up (" +
                                             FixedNumber(*loadAverage, 2) +
                                             ") exceeds the number of idle processors (" +
                                             FixedNumber(*idleProcessors, 2) +
                                             "): other programs compete with the workers"};
}

std::optional<TRunWarning> BuildWarning(bool optimised, const std::string& buildType,
                                        const std::string& sanitizer) {
  if (!sanitizer.empty()) {
    return TRunWarning{TWarningKind::build,
                       "this is a " + sanitizer +
                           " sanitizer build: its times are not comparable with an "
                           "optimised build's"};
  }
  if (!optimised || buildType == "Debug") {
    return TRunWarning{TWarningKind::build,
                       "this is a debug build (" +
                           (buildType.empty() ? std::string("no build type") : buildType) +
                           "): its times are not comparable with an optimised build's"};
  }
  return std::nullopt;
}

namespace {

// The time a disturbed worker did not compute; none when it was not disturbed.
std::optional<long double> Shortfall(const TTimedWorker& worker) {
  if (!worker.cpuSeconds || !(worker.wallSeconds > 0.0L)) {
    return std::nullopt;
  }
  const long double shortfall = worker.wallSeconds - *worker.cpuSeconds;
  if (shortfall <= worker.wallSeconds * kDisturbedShare || shortfall < kDisturbedMinimumSeconds ||
      shortfall <= worker.cpuResolution * kDisturbedClockSteps) {
    return std::nullopt;
  }
  return shortfall;
}

}  // namespace

std::optional<TRunWarning> DisturbanceWarning(const TTimedWorker& worker) {
  const std::optional<long double> shortfall = Shortfall(worker);
  if (!shortfall) {
    return std::nullopt;
  }
  return TRunWarning{TWarningKind::disturbed,
                     "iteration " + std::to_string(worker.iteration) + ", worker " + worker.name +
                         ": its thread computed for " + FixedNumber(*worker.cpuSeconds, 3) +
                         " s of " + FixedNumber(worker.wallSeconds, 3) + " s (" +
                         FixedNumber(*shortfall / worker.wallSeconds * 100.0L, 0) +
                         " % short): it was descheduled or the process was suspended"};
}

std::optional<TRunWarning> TDisturbanceTally::Add(const TTimedWorker& worker) {
  ++workers_;
  const std::optional<long double> shortfall = Shortfall(worker);
  if (!shortfall) {
    return std::nullopt;
  }
  const long double share = *shortfall / worker.wallSeconds;
  lowestShare_ = disturbed_ == 0 ? share : std::min(lowestShare_, share);
  highestShare_ = disturbed_ == 0 ? share : std::max(highestShare_, share);
  ++disturbed_;
  // The few worst, kept in order as they come: only they are named.
  const auto place =
      std::find_if(worst_.begin(), worst_.end(), [&](const TWorst& w) { return share > w.share; });
  if (place != worst_.end() || worst_.size() < kWarnedIterationsListed) {
    worst_.insert(place, {{worker.iteration, worker.wallSeconds}, *worker.cpuSeconds, share});
    if (worst_.size() > kWarnedIterationsListed) {
      worst_.pop_back();
    }
  }
  return std::nullopt;
}

std::optional<TRunWarning> TDisturbanceTally::Closing(const std::string& name) const {
  if (disturbed_ == 0) {
    return std::nullopt;
  }
  const bool one = disturbed_ == 1;
  // "6–36 %", or "12 %" when the shares round alike.
  std::string shares = FixedNumber(lowestShare_ * 100.0L, 0);
  if (FixedNumber(highestShare_ * 100.0L, 0) != shares) {
    shares += "\u2013";
    shares += FixedNumber(highestShare_ * 100.0L, 0);
  }
  // Workers are counted over every iteration: with --copies 8 and 2 iterations, "of 16".
  std::string message = name;
  message += ": ";
  message += std::to_string(disturbed_);
  message += " of ";
  message += std::to_string(workers_);
  message += one ? " workers was descheduled (" : " workers were descheduled (";
  message += shares;
  message += one ? " % of its time)" : " % of their time)";
  TRunWarning warning{TWarningKind::disturbed, message, disturbed_, workers_, {}};
  for (const TWorst& w : worst_) {
    warning.worst.push_back(w.iteration);
  }
  return warning;
}

std::optional<TRunWarning> OutlierWarning(const std::string& name,
                                          const std::vector<long double>& seconds,
                                          std::size_t stride, std::size_t iterations, int warmup) {
  if (seconds.size() < 3) {
    return std::nullopt;  // two values are never far from their own median
  }
  const long double median = Median(seconds);
  std::vector<long double> deviations;
  deviations.reserve(seconds.size());
  for (const long double v : seconds) {
    deviations.push_back(std::fabs(v - median));
  }
  const long double mad = Median(std::move(deviations));
  if (!(mad > 0.0L)) {
    // Most times are identical (a clock too coarse for the work): no scale to judge by.
    return std::nullopt;
  }
  // 0.6745 makes the deviation comparable with a standard deviation for normal data.
  auto score = [&](long double v) { return 0.6745L * (v - median) / mad; };
  TRunWarning warning{TWarningKind::outlier, "", 0, seconds.size(), {}};
  std::size_t count = 0;
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    const long double far = std::fabs(score(seconds[i]));
    if (!(far > kOutlierScore)) {
      continue;
    }
    ++count;
    // The few worst, kept in order as they come: the store may hold 65,536 outliers.
    auto& worst = warning.worst;
    auto place = std::find_if(worst.begin(), worst.end(), [&](const TWarnedIteration& w) {
      return far > std::fabs(score(w.seconds));
    });
    if (place != worst.end() || worst.size() < kWarnedIterationsListed) {
      worst.insert(place, {static_cast<int>(i * stride + 1), seconds[i]});
      if (worst.size() > kWarnedIterationsListed) {
        worst.pop_back();
      }
    }
  }
  if (count == 0) {
    return std::nullopt;
  }
  warning.count = count;
  const TWarnedIteration& worst = warning.worst.front();
  // Short workloads take microseconds: three decimals would show the worst and the median as
  // the same "0.000 s". The median is shown to the scale of the spread.
  const int digits =
      std::max(DistinctDigits(worst.seconds, median), DistinctDigits(median, median + mad));
  std::string sampled = " iterations";
  if (iterations > seconds.size()) {
    sampled += " (an even sample of " + std::to_string(iterations) + ")";
  }
  warning.message =
      name + ": " + std::to_string(count) + " of " + std::to_string(seconds.size()) + sampled +
      " were statistical outliers; the worst, iteration " + std::to_string(worst.iteration) +
      ", took " + Significant(worst.seconds, digits) + " s (median " + Significant(median, digits) +
      " s, median absolute deviation " + Significant(mad, 3) + " s)";
  if (score(seconds.front()) > kOutlierScore) {
    // Cold caches, a clock still rising, pages not yet mapped: the first iterations pay for
    // what the later ones find ready.
    warning.message += "; the first iteration was among the slow ones: " +
                       (warmup > 0 ? "a --warmup longer than " + std::to_string(warmup)
                                   : std::string("--warmup N")) +
                       " runs uncounted iterations first";
  }
  return warning;
}

std::optional<TRunWarning> ClockFallWarning(int iteration, double startMhz, double lowestMhz) {
  if (!(lowestMhz < startMhz * (1.0 - kClockFallShare))) {
    return std::nullopt;
  }
  // Tenths of a GHz, unless both round alike (a clock under 1 GHz): then hundredths.
  int decimals = 1;
  while (decimals < 3 &&
         FixedNumber(startMhz / 1000.0, decimals) == FixedNumber(lowestMhz / 1000.0, decimals)) {
    ++decimals;
  }
  return TRunWarning{TWarningKind::clock,
                     "the clock fell from " + FixedNumber(startMhz / 1000.0, decimals) + " to " +
                         FixedNumber(lowestMhz / 1000.0, decimals) + " GHz during iteration " +
                         std::to_string(iteration) + ": thermal or power limits"};
}
