// --scaling: one test per copy count, run one after the other as one run, and each workload's
// table from their times. On a hybrid machine one test per class of core comes first, timing
// one copy of each workload alone on that class: the reference of the table's efficiency by
// class. The sweep only counts: the console run starts each test and hands every measured
// worker through it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "cli/PlacementOptions.h"
#include "platform/system/ProcessorTopology.h"
#include "reports/ScalingTable.h"
#include "stats/Summary.h"

// The tests of a --scaling run, in the order they run, and the workers of each.
struct TScalingTests {
  // The classes of core (0 the slowest) timed with one copy of each workload alone, the
  // fastest first: those of the processors the sweep may use, when they are of two classes or
  // more; else none.
  std::vector<int> classes;
  std::vector<int> counts;  // the copy counts (ScalingCopyCounts)
  // One per test: the classes' first, each of its workers pinned to a processor of its class,
  // then the counts', placed as the options place them.
  std::vector<TWorkerPlan> plans;
};

// The sweep of `workloads` workloads on `topology` within --cpus (its text, empty: none) and
// --place. None, with the refusal in `error`, where PlanWorkers refuses them.
std::optional<TScalingTests> PlanScalingTests(const std::string& cpus, std::optional<TPlace> place,
                                              int workloads,
                                              const plat::TProcessorTopology& topology,
                                              std::string& error);

class TScalingSweep {
 public:
  // `counts`: the copy counts in the order they run (ScalingCopyCounts); at least one.
  // `timedClasses`: the classes timed alone before them (TScalingTests::classes), and
  // `topology` the machine whose classes they are, to tell where each worker ran.
  explicit TScalingSweep(std::vector<int> counts, std::vector<int> timedClasses = {},
                         plat::TProcessorTopology topology = {});

  // The test running now, counted over the classes' tests and then the counts' (the index of
  // its plan in TScalingTests::plans); after the last, the last.
  std::size_t Test() const { return index_; }
  // The class the current test times one copy alone on; none for a copy count's test.
  std::optional<int> TimedClass() const;
  // The copy count of the current test: 1 while a class is timed.
  int Copies() const;
  const std::vector<int>& Counts() const { return counts_; }

  // A measured worker of the current test, as the run's record keeps it: its iteration counted
  // on from the earlier tests', so that the report's iterations stay in order and one copy
  // count's iteration 1 is not taken for another's.
  TWorkerResult Add(const TWorkerResult& result);

  // The current test ended complete: on to the next test. False after the last.
  bool Advance();

  // Each workload's rows (ScalingRows over the medians), the workloads in report order.
  std::vector<TScalingResult> Results() const;
  // The console's tables, one per workload (ScalingTableText).
  std::vector<std::string> Tables() const;

 private:
  struct TCountTimes {
    TRunningStats seconds;
    // Hybrid machines: the workers of each iteration on each class of core.
    std::map<int, std::vector<int>> classesByIteration;
    bool classUnknown = false;  // a worker whose class of core could not be told
  };
  struct TWorkloadTimes {
    std::int32_t argument = 0;
    std::vector<TCountTimes> byCount;           // by the index of the copy count
    std::map<int, TRunningStats> aloneByClass;  // one copy alone on each timed class
  };

  std::optional<int> ClassOf(const TWorkerResult& result) const;
  std::vector<long double> PerClass(const TCountTimes& times) const;

  std::vector<int> counts_;
  std::vector<int> timedClasses_;
  plat::TProcessorTopology topology_;
  std::size_t index_ = 0;
  int iterationsBefore_ = 0;  // the iterations of the tests that ended
  int lastIteration_ = 0;     // the highest of the current test
  std::map<TWorkload, TWorkloadTimes> times_;
};
