// Order statistics over a run's samples, for the counters the benchmarks report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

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

inline double Median(const std::vector<double>& samples) {
  return Quantile(samples, 0.5);
}

inline double Worst(const std::vector<double>& samples) {
  return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
