// The --scaling sweep over records: each copy count's workers counted apart, the iterations
// numbered on across the tests, and each workload's table from the medians.
#include "cli/ScalingSweep.h"

#include <gtest/gtest.h>

namespace {

TWorkerResult Worker(int iteration, TWorkload workload, long double seconds) {
  return {iteration, workload, workload == TWorkload::wlPi ? 15000 : 30,
          seconds,   seconds,  std::nullopt};
}

TEST(ScalingSweepTest, EachCopyCountIsATestOfItsOwnInOneRun) {
  TScalingSweep sweep({1, 2, 4});
  // Two iterations per test; at c copies each iteration has c workers of each workload.
  const struct {
    int copies;
    long double fib;
    long double pi;
  } tests[] = {{1, 1.0L, 3.0L}, {2, 1.0L, 4.0L}, {4, 2.0L, 6.0L}};
  int first = 1;
  for (const auto& t : tests) {
    EXPECT_EQ(sweep.Copies(), t.copies);
    for (int iteration = 1; iteration <= 2; ++iteration) {
      for (int copy = 0; copy < t.copies; ++copy) {
        // One slow outlier per test: the median, not the mean, stands for the count.
        const long double slow = copy == 0 && iteration == 2 ? 10.0L : 0.0L;
        EXPECT_EQ(sweep.Add(Worker(iteration, TWorkload::wlFib, t.fib + slow)).iteration,
                  first + iteration - 1);
        sweep.Add(Worker(iteration, TWorkload::wlPi, t.pi));
      }
    }
    first += 2;
    EXPECT_EQ(sweep.Advance(), t.copies != 4);
  }

  const std::vector<TScalingResult> results = sweep.Results();
  ASSERT_EQ(results.size(), 6u);
  // Pi first, as reports list the workloads.
  EXPECT_EQ(results[0].workload, TWorkload::wlPi);
  EXPECT_EQ(results[3].workload, TWorkload::wlFib);
  EXPECT_EQ(results[3].argument, 30);
  const long double fibMedians[] = {6.0L, 1.0L, 2.0L};  // 1 copy: 1 and 11 s
  const long double fibThroughput[] = {1.0L, 12.0L, 12.0L};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(results[3 + k].row.copies, tests[k].copies);
    EXPECT_DOUBLE_EQ(static_cast<double>(results[3 + k].row.medianSeconds),
                     static_cast<double>(fibMedians[k]));
    EXPECT_DOUBLE_EQ(static_cast<double>(results[3 + k].row.throughput),
                     static_cast<double>(fibThroughput[k]));
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(results[2].row.efficiency), 0.5);  // Pi: 4 x 3/6

  const std::vector<std::string> tables = sweep.Tables();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0],
            "Scaling of Pi(15000) (median time of one worker)\n"
            "copies    seconds  throughput  efficiency\n"
            "     1      3.000        1.00       100 %\n"
            "     2      4.000        1.50        75 %\n"
            "     4      6.000        2.00        50 %\n");
  EXPECT_EQ(tables[1].substr(0, tables[1].find('\n')),
            "Scaling of Fib(30) (median time of one worker)");
}

// A test cut short at a copy count leaves the counts not reached out of the table.
TEST(ScalingSweepTest, CountsNotReachedHaveNoRow) {
  TScalingSweep sweep({1, 2, 4});
  sweep.Add(Worker(1, TWorkload::wlFib, 1.0L));
  ASSERT_TRUE(sweep.Advance());
  sweep.Add(Worker(1, TWorkload::wlFib, 1.0L));
  sweep.Add(Worker(1, TWorkload::wlFib, 1.0L));
  const std::vector<TScalingResult> results = sweep.Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].row.copies, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(results[1].row.efficiency), 1.0);
}

}  // namespace
