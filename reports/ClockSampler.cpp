#include "reports/ClockSampler.h"

#include <algorithm>
#include <cmath>

TClockSampler::TClockSampler(TSource source, bool available, std::size_t capacity)
    : source_(std::move(source)), capacity_(std::max<std::size_t>(capacity, 2)) {
  series_.available = available;
  series_.intervalSeconds = kReadInterval;
}

std::optional<TRunWarning> TClockSampler::Tick(double seconds, int iteration) {
  if (!series_.available || seconds < nextRead_) {
    return std::nullopt;
  }
  // The next reading on the interval's grid, so that a loop turning every 100 ms still reads
  // four times a second on average rather than drifting to every 300 ms.
  nextRead_ = (std::floor(seconds / kReadInterval) + 1.0) * kReadInterval;
  const plat::TProcessorClockReading reading = source_();
  if (reading.Empty()) {
    return std::nullopt;
  }
  Store({seconds, iteration, reading.mhz, reading.celsius});
  return Follow(iteration, reading.mhz);
}

std::optional<TRunWarning> TClockSampler::Finish() {
  return Follow(0, std::nullopt);
}

std::optional<TRunWarning> TClockSampler::Follow(int iteration, std::optional<double> mhz) {
  std::optional<TRunWarning> warning;
  if (iteration != iteration_) {
    if (iteration_ > 0 && startMhz_ > 0.0) {
      warning = ClockFallWarning(iteration_, startMhz_, lowestMhz_);
    }
    iteration_ = iteration;
    startMhz_ = 0.0;
  }
  if (mhz && *mhz > 0.0) {
    if (startMhz_ == 0.0) {
      startMhz_ = lowestMhz_ = *mhz;
    }
    lowestMhz_ = std::min(lowestMhz_, *mhz);
  }
  return warning;
}

long long TClockSampler::Slot(double seconds) const {
  return static_cast<long long>(std::floor(seconds / series_.intervalSeconds));
}

// One sample per slot of the store's interval. A full store keeps one sample of each slot of
// twice the interval, which halves it on an even series: a long run keeps covering the whole
// test at a coarser grain instead of growing without end or losing its start.
void TClockSampler::Store(const TClockSample& sample) {
  std::vector<TClockSample>& samples = series_.samples;
  if (!samples.empty() && Slot(sample.seconds) <= Slot(samples.back().seconds)) {
    return;
  }
  while (samples.size() >= capacity_) {
    series_.intervalSeconds *= 2.0;
    std::vector<TClockSample> kept;
    for (const TClockSample& s : samples) {
      if (kept.empty() || Slot(s.seconds) > Slot(kept.back().seconds)) {
        kept.push_back(s);
      }
    }
    samples = std::move(kept);
    if (Slot(sample.seconds) <= Slot(samples.back().seconds)) {
      return;
    }
  }
  samples.push_back(sample);
}
