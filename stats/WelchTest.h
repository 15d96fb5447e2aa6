// Whether two sets of timings differ by more than their noise: Welch's t-test (two samples
// whose variances need not be equal) and the ratio of their means with its uncertainty.
#pragma once

#include <cstddef>

// What a sample contributes to the test: its size, mean and sample standard deviation.
struct TSampleStats {
  std::size_t count;
  long double mean;
  long double standardDeviation;
};

struct TWelchResult {
  long double t;                 // (a - b) / standard error of the difference
  long double degreesOfFreedom;  // Welch-Satterthwaite
  long double pValue;            // two-sided
};

// Needs at least two values on each side. When both standard deviations are zero the test
// degenerates: equal means give t = 0 and p = 1, different means an infinite t and p = 0 (no
// noise at all, so any difference is real).
TWelchResult WelchTTest(const TSampleStats& a, const TSampleStats& b);

// The regularized incomplete beta function I_x(a, b), for a, b > 0 and 0 <= x <= 1.
long double RegularizedIncompleteBeta(long double a, long double b, long double x);

enum class TVerdict { faster, slower, noSignificantDifference, tooFewIterations };

// This run against a baseline, both as times (smaller is faster).
struct TComparison {
  TVerdict verdict;
  // How many times faster (when this run's mean is below the baseline's) or slower: always
  // at least 1. `faster` tells which.
  long double ratio;
  bool faster;
  // The ratio's uncertainty from both runs' relative standard deviations, added in quadrature.
  long double ratioUncertainty;
  // This run's mean over the baseline's, minus one, in percent: 10 means 10 % slower.
  long double changePercent;
  long double pValue;  // NaN with too few iterations
};

inline constexpr long double kSignificanceLevel = 0.05L;

TComparison CompareTimes(const TSampleStats& baseline, const TSampleStats& current);

// "faster", "slower", "no significant difference", "too few iterations for a verdict".
const char* VerdictText(TVerdict verdict);
