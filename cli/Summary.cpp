#include "cli/Summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

TSummary Summarize(const std::vector<long double>& values) {
  constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  TSummary summary{kNaN, kNaN, kNaN, kNaN, kNaN, values.size()};
  if (values.empty() ||
      std::any_of(values.begin(), values.end(), [](long double v) { return std::isnan(v); })) {
    return summary;
  }

  // Welford's running mean and sum of squared deviations: no large sums that cancel, so the
  // spread of times that differ in the last digits survives a large common part.
  long double mean = 0.0L;
  long double squares = 0.0L;
  std::size_t seen = 0;
  for (const long double value : values) {
    ++seen;
    const long double delta = value - mean;
    mean += delta / static_cast<long double>(seen);
    squares += delta * (value - mean);
  }
  summary.mean = mean;
  summary.standardDeviation =
      values.size() == 1 ? 0.0L : std::sqrt(squares / static_cast<long double>(values.size() - 1));

  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  summary.minimum = *lowest;
  summary.maximum = *highest;

  std::vector<long double> sorted = values;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  if (sorted.size() % 2 == 1) {
    summary.median = *middle;
  } else {
    // The lower middle value is the largest of the half before `middle`.
    summary.median = std::midpoint(*std::max_element(sorted.begin(), middle), *middle);
  }
  return summary;
}
