#include "stats/Summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
}

long double Median(std::vector<long double> values) {
  if (values.empty()) {
    return kNaN;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) {
    return *middle;
  }
  // The lower middle value is the largest of the half before `middle`.
  return std::midpoint(*std::max_element(values.begin(), middle), *middle);
}

void TRunningStats::Add(long double value) {
  ++count_;
  if (std::isnan(value)) {
    sawNaN_ = true;
  } else if (!sawNaN_) {
    // Welford's running mean and sum of squared deviations: no large sums that cancel, so the
    // spread of times that differ in the last digits survives a large common part.
    const long double delta = value - mean_;
    mean_ += delta / static_cast<long double>(count_);
    squares_ += delta * (value - mean_);
    minimum_ = count_ == 1 ? value : std::min(minimum_, value);
    maximum_ = count_ == 1 ? value : std::max(maximum_, value);
  }
  if ((count_ - 1) % stride_ != 0) {
    return;
  }
  if (store_.size() == kStoreLimit) {
    // Keep the values at even places: those that are multiples of the doubled stride.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < store_.size(); i += 2) {
      store_[kept++] = store_[i];
    }
    store_.resize(kept);
    stride_ *= 2;
    if ((count_ - 1) % stride_ != 0) {
      return;
    }
  }
  store_.push_back(value);
}

TSummary TRunningStats::Summary() const {
  TSummary summary{kNaN, kNaN, kNaN, kNaN, kNaN, count_};
  if (count_ == 0 || sawNaN_) {
    return summary;
  }
  summary.mean = mean_;
  summary.standardDeviation =
      count_ == 1 ? 0.0L : std::sqrt(squares_ / static_cast<long double>(count_ - 1));
  summary.minimum = minimum_;
  summary.maximum = maximum_;
  summary.median = Median(store_);
  return summary;
}

TSummary Summarize(const std::vector<long double>& values) {
  TRunningStats stats;
  for (const long double value : values) {
    stats.Add(value);
  }
  return stats.Summary();
}
