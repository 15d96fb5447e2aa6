#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/WelchTest.h"

namespace {

// Worked examples: p-values and t from scipy.stats.ttest_ind(a, b, equal_var=False) and
// scipy.stats.t.cdf (SciPy 1.10), with count, mean and sample standard deviation of a and b
// from numpy.
struct TWelchCase {
  TSampleStats a;
  TSampleStats b;
  double t;
  double p;
};

const TWelchCase kWelchCases[] = {
    {{4, 10.25L, 0.12909944487358102L},
     {4, 10.075L, 0.06454972243679027L},
     2.4248711305964066,
     0.06645858409863518},
    // Two iterations on one side: few degrees of freedom, so a clear gap is not significant.
    {{2, 113.1385L, 1.0359114344382845L},
     {3, 110.76666666666667L, 0.6110100926607812L},
     2.91731422990687,
     0.14090692276644665},
    {{3, 1.0L, 0.1L}, {5, 1.0L, 0.03807886552931958L}, 0.0, 1.0},
    {{6, 5.083333333333333L, 0.14719601443879735L},
     {4, 6.05L, 0.20816659994661324L},
     -8.043152845265833,
     0.00048062538037869364},
    {{2, 2.005L, 0.007071067811865324L},
     {2, 2.505L, 0.007071067811865324L},
     -70.71067811865626,
     0.00019994001999299398},
    // Very unequal spreads: Welch's degrees of freedom fall near those of the noisy side.
    {{5, 100.0L, 1.5811388300841898L},
     {5, 104.0L, 18.506755523321747L},
     -0.4815434123430768,
     0.6549465819256055},
};

TEST(WelchTestTest, MatchesWorkedExamples) {
  for (const TWelchCase& c : kWelchCases) {
    SCOPED_TRACE(::testing::Message() << "means " << static_cast<double>(c.a.mean) << " and "
                                      << static_cast<double>(c.b.mean));
    const TWelchResult r = WelchTTest(c.a, c.b);
    EXPECT_NEAR(static_cast<double>(r.t), c.t, 1e-9 * std::fabs(c.t) + 1e-12);
    EXPECT_NEAR(static_cast<double>(r.pValue), c.p, 1e-9 * c.p + 1e-14);
  }
}

// The two-sided p-value a Welch test gives for t with df degrees of freedom, as WelchTTest
// computes it: P(|T| > |t|) = I_x(df / 2, 1 / 2) with x = df / (df + t^2).
long double TwoSidedP(long double t, long double df) {
  return RegularizedIncompleteBeta(df / 2.0L, 0.5L, df / (df + t * t));
}

TEST(WelchTestTest, TwoSidedPMatchesStudentTWorkedExamples) {
  // P(T <= t) for Student's t distribution.
  const struct {
    long double t, df;
    double cdf;
  } cases[] = {
      {0.5L, 3, 0.6742760175759246},      {2.0L, 7.5L, 0.9585515023509169},
      {-1.3L, 1, 0.20871440016015264},    {3.1L, 40.2L, 0.9982361658505553},
      {-2.5L, 2.3L, 0.05666644468959923},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(static_cast<double>(TwoSidedP(c.t, c.df)), 2 * std::min(c.cdf, 1 - c.cdf), 1e-12)
        << "t " << static_cast<double>(c.t) << ", df " << static_cast<double>(c.df);
  }
  EXPECT_EQ(TwoSidedP(0, 5), 1.0L);
  EXPECT_TRUE(std::isnan(TwoSidedP(1, 0)));
}

TEST(WelchTestTest, VerdictsAndRatios) {
  const TSampleStats slow{4, 6.05L, 0.20816659994661324L};
  const TSampleStats fast{6, 5.083333333333333L, 0.14719601443879735L};

  const TComparison faster = CompareTimes(slow, fast);
  EXPECT_EQ(faster.verdict, TVerdict::faster);
  EXPECT_TRUE(faster.faster);
  EXPECT_NEAR(static_cast<double>(faster.ratio), 6.05 / 5.083333333333333, 1e-12);
  EXPECT_NEAR(static_cast<double>(faster.pValue), 0.00048062538037869364, 1e-12);
  // Relative spreads 0.0344 and 0.0290 added in quadrature, times the ratio.
  const double band =
      (6.05 / 5.083333333333333) *
      std::hypot(0.20816659994661324 / 6.05, 0.14719601443879735 / 5.083333333333333);
  EXPECT_NEAR(static_cast<double>(faster.ratioUncertainty), band, 1e-12);

  const TComparison slower = CompareTimes(fast, slow);
  EXPECT_EQ(slower.verdict, TVerdict::slower);
  EXPECT_FALSE(slower.faster);
  EXPECT_NEAR(static_cast<double>(slower.ratio), 6.05 / 5.083333333333333, 1e-12);
  EXPECT_NEAR(static_cast<double>(slower.changePercent), (6.05 / 5.083333333333333 - 1) * 100,
              1e-9);

  // p = 0.066: a 1.7 % gap, but within the noise.
  const TComparison unclear =
      CompareTimes({4, 10.075L, 0.06454972243679027L}, {4, 10.25L, 0.12909944487358102L});
  EXPECT_EQ(unclear.verdict, TVerdict::noSignificantDifference);
  EXPECT_STREQ(VerdictText(unclear.verdict), "no significant difference");
}

TEST(WelchTestTest, TooFewIterationsGiveNoVerdictButStillARatio) {
  for (const auto& [baselineCount, currentCount] : {std::pair{1, 5}, {5, 1}, {1, 1}}) {
    const TComparison c = CompareTimes({static_cast<std::size_t>(baselineCount), 10.0L, 0.0L},
                                       {static_cast<std::size_t>(currentCount), 8.0L, 0.0L});
    EXPECT_EQ(c.verdict, TVerdict::tooFewIterations);
    EXPECT_TRUE(std::isnan(c.pValue));
    EXPECT_NEAR(static_cast<double>(c.ratio), 1.25, 1e-15);
    EXPECT_STREQ(VerdictText(c.verdict), "too few iterations for a verdict");
  }
}

TEST(WelchTestTest, NoSpreadAtAll) {
  // Identical times on both sides: nothing to tell apart.
  EXPECT_EQ(CompareTimes({3, 2.0L, 0.0L}, {3, 2.0L, 0.0L}).verdict,
            TVerdict::noSignificantDifference);
  // No noise, different means: the difference is real.
  EXPECT_EQ(CompareTimes({3, 2.0L, 0.0L}, {3, 2.5L, 0.0L}).verdict, TVerdict::slower);
}

TEST(WelchTestTest, IncompleteBetaEdgesAndSymmetry) {
  EXPECT_EQ(RegularizedIncompleteBeta(2, 3, 0), 0.0L);
  EXPECT_EQ(RegularizedIncompleteBeta(2, 3, 1), 1.0L);
  // I_x(a, b) = 1 - I_{1-x}(b, a), across the point where the evaluation switches sides.
  for (const long double x : {0.1L, 0.4L, 0.6L, 0.9L}) {
    EXPECT_NEAR(static_cast<double>(RegularizedIncompleteBeta(2.5L, 7, x) +
                                    RegularizedIncompleteBeta(7, 2.5L, 1 - x)),
                1.0, 1e-15);
  }
  // I_x(1, 1) = x; I_x(a, 1) = x^a.
  EXPECT_NEAR(static_cast<double>(RegularizedIncompleteBeta(1, 1, 0.3L)), 0.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(RegularizedIncompleteBeta(3, 1, 0.5L)), 0.125, 1e-15);
  // Hundreds of degrees of freedom: the log-gamma prefactor keeps it finite.
  EXPECT_NEAR(static_cast<double>(TwoSidedP(1.96L, 1e6L)), 2 * (1 - 0.9750019662073651), 1e-12);
  EXPECT_TRUE(std::isnan(RegularizedIncompleteBeta(2, 3, 1.5L)));
}

}  // namespace
