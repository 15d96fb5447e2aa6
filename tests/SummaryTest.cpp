#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/Summary.h"

namespace {

void ExpectClose(long double actual, long double expected) {
  EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(expected),
              1e-12 * std::fabs(static_cast<double>(expected)))
      << "expected " << static_cast<double>(expected);
}

TEST(SummaryTest, KnownValuesOddAndEvenCountsInAnyOrder) {
  const struct {
    std::vector<long double> values;
    long double mean, median, minimum, maximum, standardDeviation;
  } cases[] = {
      // Sample variance 32 / 7 (the population one would be 4).
      {{7, 2, 4, 9, 4, 5, 4, 5}, 5, 4.5L, 2, 9, std::sqrt(32.0L / 7)},
      {{9, 1, 5}, 5, 5, 1, 9, 4},
      // The median of an even count lies between the two middle values, which need not be
      // next to each other in the input.
      {{10, 1, 4, 3}, 4.5L, 3.5L, 1, 10, std::sqrt(15.0L)},
      {{2.5L, 2.5L}, 2.5L, 2.5L, 2.5L, 2.5L, 0},
      {{-3, 3}, 0, 0, -3, 3, std::sqrt(18.0L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values.size()) + " values from " +
                 ::testing::PrintToString(static_cast<double>(c.values.front())));
    const TSummary s = Summarize(c.values);
    EXPECT_EQ(s.count, c.values.size());
    ExpectClose(s.mean, c.mean);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
    ExpectClose(s.standardDeviation, c.standardDeviation);
  }
}

TEST(SummaryTest, SingleValueHasNoSpread) {
  const TSummary s = Summarize({117.25L});
  EXPECT_EQ(s.count, 1u);
  EXPECT_EQ(s.mean, 117.25L);
  EXPECT_EQ(s.median, 117.25L);
  EXPECT_EQ(s.minimum, 117.25L);
  EXPECT_EQ(s.maximum, 117.25L);
  EXPECT_EQ(s.standardDeviation, 0.0L);
}

// Sums of squares cancel catastrophically here, even in extended precision.
TEST(SummaryTest, SpreadSurvivesALargeCommonPart) {
  const long double base = 1e15L;
  const TSummary s = Summarize({base + 4, base + 7, base + 13, base + 16});
  EXPECT_EQ(s.mean, base + 10);
  EXPECT_EQ(s.median, base + 10);
  EXPECT_NEAR(static_cast<double>(s.standardDeviation), std::sqrt(30.0), 1e-6);
}

TEST(SummaryTest, NothingToSummarizeGivesNaN) {
  const long double nan = std::nanl("");
  for (const std::vector<long double>& values :
       {std::vector<long double>{}, std::vector<long double>{1, nan, 3, 2}}) {
    SCOPED_TRACE(values.size());
    const TSummary s = Summarize(values);
    EXPECT_EQ(s.count, values.size());
    EXPECT_TRUE(std::isnan(s.mean));
    EXPECT_TRUE(std::isnan(s.median));
    EXPECT_TRUE(std::isnan(s.minimum));
    EXPECT_TRUE(std::isnan(s.maximum));
    EXPECT_TRUE(std::isnan(s.standardDeviation));
  }
}

}  // namespace

namespace {

TEST(RunningStatsTest, PastTheStoreTheMedianComesFromAnEvenlySpreadSample) {
  // 0, 1, 2, ... : the exact median of the first n values is (n - 1) / 2.
  TRunningStats stats;
  const std::size_t limit = TRunningStats::kStoreLimit;
  for (std::size_t i = 0; i < limit; ++i) {
    stats.Add(static_cast<long double>(i));
  }
  EXPECT_EQ(stats.Stride(), 1u);  // every value stored: the median is exact
  EXPECT_EQ(stats.Summary().median, (static_cast<long double>(limit) - 1) / 2);

  for (std::size_t i = limit; i < 5 * limit; ++i) {
    stats.Add(static_cast<long double>(i));
  }
  EXPECT_EQ(stats.Stride(), 8u);
  ASSERT_LE(stats.Samples().size(), limit);
  for (std::size_t k = 0; k < stats.Samples().size(); ++k) {
    ASSERT_EQ(stats.Samples()[k], static_cast<long double>(k * stats.Stride()));
  }
  const TSummary s = stats.Summary();
  EXPECT_EQ(s.count, 5 * limit);
  // Exact over every value, whatever the store kept.
  EXPECT_EQ(s.minimum, 0);
  EXPECT_EQ(s.maximum, 5 * limit - 1);
  EXPECT_EQ(s.mean, (5.0L * limit - 1) / 2);
  // Off by less than one stride.
  EXPECT_NEAR(static_cast<double>(s.median), (5.0 * limit - 1) / 2, 8.0);
}

}  // namespace
