// The processors' clock and temperature sampled while a test runs, kept for the reports within
// a fixed bound however long the run, with a warning for each iteration in which the clock fell.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/system/ProcessorClock.h"
#include "reports/RunWarnings.h"

struct TClockSample {
  double seconds = 0.0;  // since the test started
  int iteration = 0;     // the iteration running, from 1
  std::optional<double> mhz;
  std::optional<double> celsius;

  bool operator==(const TClockSample&) const = default;
};

// What a run recorded of the clock. Not available: the system exposes neither clock nor
// temperature (many virtual machines), and the reports say so.
struct TClockSeries {
  bool available = false;
  double intervalSeconds = 0.0;  // between the samples kept: the reading interval, doubled at
                                 // each halving of the store
  std::vector<TClockSample> samples;
};

class TClockSampler {
 public:
  using TSource = std::function<plat::TProcessorClockReading()>;

  // Often enough to see a clock fall within an iteration, seldom enough that the main thread
  // stays idle while the workers run.
  static constexpr double kReadInterval = 0.25;
  // Two minutes at the reading interval before the first halving.
  static constexpr std::size_t kDefaultCapacity = 480;

  // `available`: whether `source` has anything to read; when not, it is never called.
  TClockSampler(TSource source, bool available, std::size_t capacity = kDefaultCapacity);

  // Called from the main thread's loop with the test's clock: reads when the reading interval
  // has passed since the last reading (the first at once). Gives the warning of the iteration
  // that ended, when its clock fell.
  std::optional<TRunWarning> Tick(double seconds, int iteration);
  // At the end of the run: the last iteration's warning.
  std::optional<TRunWarning> Finish();

  const TClockSeries& Series() const { return series_; }

 private:
  std::optional<TRunWarning> Follow(int iteration, std::optional<double> mhz);
  void Store(const TClockSample& sample);
  long long Slot(double seconds) const;

  TSource source_;
  std::size_t capacity_;
  TClockSeries series_;
  double nextRead_ = 0.0;
  // The iteration whose clock is followed: every reading counts, also those the store drops.
  int iteration_ = 0;
  double startMhz_ = 0.0;
  double lowestMhz_ = 0.0;
};
