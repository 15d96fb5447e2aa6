// The one statistics module: summaries of repeated measurements, kept as they arrive so that
// a run of any length needs the same memory.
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

// The median: the middle value of an odd count, the midpoint of the two middle values of an
// even count. NaN for no values.
long double Median(std::vector<long double> values);

// Statistics over a stream of values. Count, mean, standard deviation, minimum and maximum are
// exact over every value added (Welford's running sums). The median comes from a bounded store
// of the values: it holds every value up to kStoreLimit, so the median is exact up to that many
// values; past it the store keeps every Stride()-th value (the stride doubles each time the
// store fills), an evenly spread sample of the whole run, and the median is that sample's.
class TRunningStats {
 public:
  static constexpr std::size_t kStoreLimit = 65536;

  void Add(long double value);

  // Empty input gives count 0 and NaN for every statistic. So does input holding a NaN (with
  // its true count): such values have no order, so no median, minimum or maximum. An infinite
  // value leaves the standard deviation NaN.
  TSummary Summary() const;

  std::size_t Count() const { return count_; }
  // The stored values, in the order they were added: the first and then every Stride()-th.
  const std::vector<long double>& Samples() const { return store_; }
  std::size_t Stride() const { return stride_; }

 private:
  std::size_t count_ = 0;
  long double mean_ = 0.0L;
  long double squares_ = 0.0L;  // sum of squared deviations from the running mean
  long double minimum_ = 0.0L;
  long double maximum_ = 0.0L;
  bool sawNaN_ = false;
  std::vector<long double> store_;
  std::size_t stride_ = 1;
};

// The summary of values held in memory.
TSummary Summarize(const std::vector<long double>& values);
