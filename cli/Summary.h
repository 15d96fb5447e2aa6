// Summary statistics of the times of repeated runs.
#pragma once

#include <cstddef>
#include <vector>

struct TSummary {
  long double mean;
  long double median;
  long double minimum;
  long double maximum;
  long double standardDeviation;  // of the sample (divides by count - 1); 0 for one value
  std::size_t count;
};

// Empty input gives count 0 and NaN for every statistic. So does input holding a NaN (with its
// true count): such values have no order, so no median, minimum or maximum. An infinite value
// leaves the standard deviation NaN.
TSummary Summarize(const std::vector<long double>& values);
