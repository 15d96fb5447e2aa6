// --scaling: one test per copy count, run one after the other as one run, and each workload's
// table from their times. The sweep only counts: the console run starts each test and hands
// every measured worker through it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "reports/ScalingTable.h"
#include "stats/Summary.h"

class TScalingSweep {
 public:
  // `counts`: the copy counts in the order they run (ScalingCopyCounts); at least one.
  explicit TScalingSweep(std::vector<int> counts);

  // The copy count of the test running now (after the last, the last's).
  int Copies() const { return counts_[index_]; }
  const std::vector<int>& Counts() const { return counts_; }

  // A measured worker of the current test, as the run's record keeps it: its iteration counted
  // on from the earlier tests', so that the report's iterations stay in order and one copy
  // count's iteration 1 is not taken for another's.
  TWorkerResult Add(const TWorkerResult& result);

  // The current test ended complete: on to the next copy count. False after the last.
  bool Advance();

  // Each workload's rows (ScalingRows over the medians), the workloads in report order.
  std::vector<TScalingResult> Results() const;
  // The console's tables, one per workload (ScalingTableText).
  std::vector<std::string> Tables() const;

 private:
  struct TWorkloadTimes {
    std::int32_t argument = 0;
    std::vector<TRunningStats> byCount;  // by the index of the copy count
  };

  std::vector<int> counts_;
  std::size_t index_ = 0;
  int iterationsBefore_ = 0;  // the iterations of the tests that ended
  int lastIteration_ = 0;     // the highest of the current test
  std::map<TWorkload, TWorkloadTimes> times_;
};
