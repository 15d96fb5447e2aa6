// Order statistics over a run's samples, for the counters the benchmarks report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "stats/Summary.h"

namespace bench {

// Tail quantiles; the median is the statistics module's, the same as the console runner's.
// The value below which `fraction` of the samples lie (nearest rank); 0 for no samples.
inline double Quantile(std::vector<double> samples, double fraction) {
  if (samples.empty()) {
    return 0.0;
  }
  const auto last = static_cast<double>(samples.size() - 1);
  const auto rank = static_cast<std::size_t>(fraction * last + 0.5);
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank),
                   samples.end());
  return samples[rank];
}

// 0 for no samples, like the other counters.
inline double Median(const std::vector<double>& samples) {
  return samples.empty() ? 0.0
                         : static_cast<double>(
                               ::Median(std::vector<long double>(samples.begin(), samples.end())));
}

inline double Worst(const std::vector<double>& samples) {
  return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
