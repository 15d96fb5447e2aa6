#include "stats/WelchTest.h"

#include <cmath>
#include <limits>

namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// The continued fraction of I_x(a, b) by the modified Lentz method; converges quickly for
// x < (a + 1) / (a + b + 2), which the caller ensures by symmetry.
long double BetaContinuedFraction(long double a, long double b, long double x) {
  constexpr int kMaxTerms = 500;
  constexpr long double kEpsilon = 1e-18L;
  constexpr long double kTiny = 1e-300L;  // keeps a denominator that reaches zero finite
  const long double qab = a + b;
  const long double qap = a + 1.0L;
  const long double qam = a - 1.0L;
  long double c = 1.0L;
  long double d = 1.0L - qab * x / qap;
  if (std::fabs(d) < kTiny) {
    d = kTiny;
  }
  d = 1.0L / d;
  long double h = d;
  for (int m = 1; m <= kMaxTerms; ++m) {
    const long double m2 = 2.0L * m;
    long double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0L + aa * d;
    d = std::fabs(d) < kTiny ? kTiny : d;
    c = 1.0L + aa / c;
    c = std::fabs(c) < kTiny ? kTiny : c;
    d = 1.0L / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0L + aa * d;
    d = std::fabs(d) < kTiny ? kTiny : d;
    c = 1.0L + aa / c;
    c = std::fabs(c) < kTiny ? kTiny : c;
    d = 1.0L / d;
    const long double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0L) < kEpsilon) {
      break;
    }
  }
  return h;
}

}  // namespace

long double RegularizedIncompleteBeta(long double a, long double b, long double x) {
  if (std::isnan(x) || x < 0.0L || x > 1.0L || !(a > 0.0L) || !(b > 0.0L)) {
    return kNaN;
  }
  if (x == 0.0L || x == 1.0L) {
    return x;
  }
  // The prefactor x^a (1-x)^b / (a B(a, b)), through logarithms so that large a and b (many
  // degrees of freedom) do not overflow.
  const long double logFront =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  const long double front = std::exp(logFront);
  if (x < (a + 1.0L) / (a + b + 2.0L)) {
    return front * BetaContinuedFraction(a, b, x) / a;
  }
  return 1.0L - front * BetaContinuedFraction(b, a, 1.0L - x) / b;
}

TWelchResult WelchTTest(const TSampleStats& a, const TSampleStats& b) {
  if (a.count < 2 || b.count < 2) {
    return {kNaN, kNaN, kNaN};
  }
  const long double va = a.standardDeviation * a.standardDeviation / a.count;
  const long double vb = b.standardDeviation * b.standardDeviation / b.count;
  const long double difference = a.mean - b.mean;
  const long double variance = va + vb;
  if (variance == 0.0L) {
    if (difference == 0.0L) {
      return {0.0L, kNaN, 1.0L};
    }
    return {std::copysign(std::numeric_limits<long double>::infinity(), difference), kNaN, 0.0L};
  }
  const long double t = difference / std::sqrt(variance);
  const long double df = variance * variance / (va * va / (a.count - 1) + vb * vb / (b.count - 1));
  const long double x = df / (df + t * t);
  return {t, df, RegularizedIncompleteBeta(df / 2.0L, 0.5L, x)};
}

TComparison CompareTimes(const TSampleStats& baseline, const TSampleStats& current) {
  TComparison result{};
  result.faster = current.mean < baseline.mean;
  result.ratio = result.faster ? baseline.mean / current.mean : current.mean / baseline.mean;
  const long double relativeBaseline = baseline.standardDeviation / baseline.mean;
  const long double relativeCurrent = current.standardDeviation / current.mean;
  result.ratioUncertainty = result.ratio * std::sqrt(relativeBaseline * relativeBaseline +
                                                     relativeCurrent * relativeCurrent);
  result.changePercent = (current.mean / baseline.mean - 1.0L) * 100.0L;
  if (baseline.count < 2 || current.count < 2) {
    result.verdict = TVerdict::tooFewIterations;
    result.pValue = kNaN;
    return result;
  }
  result.pValue = WelchTTest(current, baseline).pValue;
  if (!(result.pValue < kSignificanceLevel)) {
    result.verdict = TVerdict::noSignificantDifference;
  } else {
    result.verdict = result.faster ? TVerdict::faster : TVerdict::slower;
  }
  return result;
}

const char* VerdictText(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::faster:
      return "faster";
    case TVerdict::slower:
      return "slower";
    case TVerdict::noSignificantDifference:
      return "no significant difference";
    case TVerdict::tooFewIterations:
      return "too few iterations for a verdict";
  }
  return "";
}
