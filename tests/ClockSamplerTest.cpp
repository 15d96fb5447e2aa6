// The processors' clock sampled during a test, on fake clock sources: the store's bound, the
// warning when the clock fell within an iteration, and a system with nothing to read.
#include <gtest/gtest.h>

#include <deque>

#include "reports/ClockSampler.h"

namespace {

// Gives the readings in turn, then the last one again.
struct FakeClock {
  std::deque<plat::TProcessorClockReading> readings;
  int reads = 0;

  TClockSampler::TSource Source() {
    return [this] {
      ++reads;
      const plat::TProcessorClockReading reading = readings.front();
      if (readings.size() > 1) {
        readings.pop_front();
      }
      return reading;
    };
  }
};

plat::TProcessorClockReading Mhz(double mhz) {
  return {mhz, std::nullopt};
}

TEST(ClockFallWarningTest, FallsOfMoreThanATenthOnly) {
  const auto fell = ClockFallWarning(2, 3900.0, 2600.0);
  ASSERT_TRUE(fell);
  EXPECT_EQ(fell->kind, TWarningKind::clock);
  EXPECT_EQ(fell->message,
            "the clock fell from 3.9 to 2.6 GHz during iteration 2: thermal or power limits");
  EXPECT_FALSE(ClockFallWarning(1, 4000.0, 3600.0));  // exactly a tenth is not more
  EXPECT_FALSE(ClockFallWarning(1, 3000.0, 3100.0));
  EXPECT_TRUE(ClockFallWarning(1, 4000.0, 3599.0));
  // Below 1 GHz both can read 0.8: more decimals keep the two values apart.
  const auto slow = ClockFallWarning(1, 840.0, 751.0);
  ASSERT_TRUE(slow);
  EXPECT_NE(slow->message.find("from 0.84 to 0.75 GHz"), std::string::npos);
}

TEST(ClockSamplerTest, WarnsOnceForEachIterationWhoseClockFellFromItsStart) {
  FakeClock clock{{Mhz(3900), Mhz(3800), Mhz(2600), Mhz(3000),  // iteration 1
                   Mhz(2500), Mhz(2450),                        // iteration 2: starts low
                   Mhz(3600), Mhz(3100)}};                      // iteration 3, ends the run
  TClockSampler sampler(clock.Source(), true);
  const int iterations[] = {1, 1, 1, 1, 2, 2, 3, 3};
  std::vector<std::pair<double, std::string>> warnings;
  for (int i = 0; i < 8; ++i) {
    if (const auto w = sampler.Tick(i * 0.25, iterations[i])) {
      warnings.emplace_back(i * 0.25, w->message);
    }
  }
  if (const auto w = sampler.Finish()) {
    warnings.emplace_back(-1.0, w->message);
  }
  // Given when the iteration has ended, with its lowest clock.
  EXPECT_EQ(warnings,
            (std::vector<std::pair<double, std::string>>{
                {1.0,
                 "the clock fell from 3.9 to 2.6 GHz during iteration 1: thermal or power "
                 "limits"},
                {-1.0,
                 "the clock fell from 3.6 to 3.1 GHz during iteration 3: thermal or power "
                 "limits"}}));
  EXPECT_EQ(sampler.Series().samples.size(), 8u);
  EXPECT_EQ(sampler.Series().samples[4], (TClockSample{1.0, 2, 2500.0, std::nullopt}));
}

TEST(ClockSamplerTest, ReadsFourTimesASecondFromALoopThatTurnsFaster) {
  FakeClock clock{{{3000.0, 55.0}}};
  TClockSampler sampler(clock.Source(), true);
  for (int ms = 0; ms <= 1000; ms += 100) {
    sampler.Tick(ms / 1000.0, 1);
  }
  EXPECT_EQ(clock.reads, 5);  // at 0, 0.3, 0.5, 0.8 and 1.0 s: no drift to every 0.3 s
  EXPECT_EQ(sampler.Series().samples.back(), (TClockSample{1.0, 1, 3000.0, 55.0}));
}

TEST(ClockSamplerTest, ALongRunStaysBoundedAndCoversTheWholeRunEvenly) {
  FakeClock clock{{Mhz(3000)}};
  constexpr std::size_t kCapacity = 16;
  TClockSampler sampler(clock.Source(), true, kCapacity);
  std::size_t most = 0;
  const int ticks = 10'000;  // 2500 s of readings
  for (int i = 0; i <= ticks; ++i) {
    sampler.Tick(i * 0.25, 1 + i / 400);
    most = std::max(most, sampler.Series().samples.size());
  }
  const TClockSeries& series = sampler.Series();
  EXPECT_LE(most, kCapacity);
  EXPECT_GE(series.samples.size(), kCapacity / 2);
  EXPECT_EQ(series.samples.front().seconds, 0.0);
  EXPECT_GT(series.samples.back().seconds, 2500.0 - series.intervalSeconds);
  EXPECT_GT(series.intervalSeconds, 2500.0 / static_cast<double>(kCapacity));
  for (std::size_t i = 1; i < series.samples.size(); ++i) {
    EXPECT_DOUBLE_EQ(series.samples[i].seconds - series.samples[i - 1].seconds,
                     series.intervalSeconds);
    EXPECT_EQ(series.samples[i].iteration, 1 + static_cast<int>(series.samples[i].seconds) / 100);
  }
  // Every reading counted towards the warnings, not only those kept.
  EXPECT_EQ(clock.reads, ticks + 1);
}

TEST(ClockSamplerTest, NothingToReadIsNotAvailableAndNeverReads) {
  FakeClock unavailable{{Mhz(3000)}};
  TClockSampler sampler(unavailable.Source(), false);
  EXPECT_FALSE(sampler.Tick(0.0, 1));
  EXPECT_FALSE(sampler.Tick(1.0, 2));
  EXPECT_FALSE(sampler.Finish());
  EXPECT_EQ(unavailable.reads, 0);
  EXPECT_FALSE(sampler.Series().available);
  EXPECT_TRUE(sampler.Series().samples.empty());

  // Files that were there at the start but read nothing now: no sample, no warning.
  FakeClock gone{{Mhz(3900), {}, {}}};
  TClockSampler emptied(gone.Source(), true);
  emptied.Tick(0.0, 1);
  emptied.Tick(0.25, 1);
  EXPECT_FALSE(emptied.Tick(0.5, 2));
  EXPECT_EQ(emptied.Series().samples.size(), 1u);
}

}  // namespace
