// The --scaling sweep over records: each copy count's workers counted apart, the iterations
// numbered on across the tests, and each workload's table from the medians; on a hybrid machine
// each class of core timed alone first, and each count's workers counted by class.
#include "cli/ScalingSweep.h"

#include <gtest/gtest.h>

#include "tests/support/FakeTopologies.h"

namespace {

using test_support::Hybrid16;
using test_support::OneClass;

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

// A worker that ran `seconds`: pinned to `pinned` when given (where it also ended), else where
// the system ended it (-1: it could not tell).
TWorkerResult Ran(int iteration, TWorkload workload, long double seconds, std::optional<int> pinned,
                  int ended = -1) {
  TWorkerResult result = Worker(iteration, workload, seconds);
  result.site = TWorkerSiteRecord{pinned, pinned.value_or(ended), pinned.value_or(ended), {}};
  return result;
}

// The tests of a sweep: on a hybrid machine first one per class of core among the processors
// it may use, fastest first, one worker of each workload on that class; then the copy counts
// placed as before. One class left (by the machine, --cpus or --place): the counts alone.
TEST(ScalingSweepTest, AHybridSweepTimesEachClassOfItsProcessorsAloneFirst) {
  const struct {
    const char* what;
    plat::TProcessorTopology topology;
    std::string cpus;
    std::optional<TPlace> place;
    int workloads;
    std::vector<int> classes;
    std::vector<std::vector<int>> classProcessors;
    std::vector<int> counts;
  } cases[] = {
      {"both workloads",
       Hybrid16(),
       "",
       std::nullopt,
       2,
       {1, 0},
       {{0, 2}, {8, 9}},
       {1, 2, 4, 8, 16}},
      {"one workload", Hybrid16(), "", std::nullopt, 1, {1, 0}, {{0}, {8}}, {1, 2, 4, 8, 16}},
      // One performance core's two threads, one efficiency core shared by both workloads.
      {"--cpus of both classes",
       Hybrid16(),
       "6,7,8",
       std::nullopt,
       2,
       {1, 0},
       {{6, 7}, {8, 8}},
       {1, 2, 3}},
      {"--cpus of one class", Hybrid16(), "0-3", std::nullopt, 2, {}, {}, {1, 2, 4}},
      {"--place", Hybrid16(), "", TPlace::efficiency, 2, {}, {}, {1, 2, 4, 8}},
      {"a machine of one class", OneClass(2), "", std::nullopt, 2, {}, {}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::optional<TScalingTests> tests =
        PlanScalingTests(c.cpus, c.place, c.workloads, c.topology, error);
    ASSERT_TRUE(tests) << error;
    EXPECT_EQ(tests->classes, c.classes);
    EXPECT_EQ(tests->counts, c.counts);
    ASSERT_EQ(tests->plans.size(), c.classes.size() + c.counts.size());
    for (std::size_t k = 0; k < c.classes.size(); ++k) {
      EXPECT_EQ(tests->plans[k].copies, std::vector<int>(static_cast<std::size_t>(c.workloads), 1));
      EXPECT_EQ(tests->plans[k].processors, c.classProcessors[k]);
    }
    for (std::size_t k = 0; k < c.counts.size(); ++k) {
      EXPECT_EQ(tests->plans[c.classes.size() + k],
                PlanWorkers(TCopies{false, c.counts[k]}, c.cpus, c.place, c.workloads, c.topology,
                            error));
    }
  }
  std::string error;
  EXPECT_FALSE(PlanScalingTests("99", std::nullopt, 1, Hybrid16(), error));
  EXPECT_NE(error.find("option '--cpus': processor 99"), std::string::npos) << error;
}

// The classes' tests give each class's time of one copy alone and no row; each count's workers
// are counted by class per iteration (pinned: where pinned; else where they ended), and a
// worker of unknown class leaves its count without efficiency by class.
TEST(ScalingSweepTest, ClassTestsAreTheReferenceOfTheEfficiencyByClass) {
  TScalingSweep sweep({1, 8, 16}, {1, 0}, Hybrid16());
  const TWorkload fib = TWorkload::wlFib;
  const TWorkload pi = TWorkload::wlPi;

  // Performance cores alone, two iterations: the second Fibonacci worker could not be pinned
  // and ran on an efficiency core, so its 2.6 s are no time of a performance core.
  EXPECT_EQ(sweep.Test(), 0u);
  EXPECT_EQ(sweep.TimedClass(), std::optional<int>(1));
  EXPECT_EQ(sweep.Copies(), 1);
  EXPECT_EQ(sweep.Add(Ran(1, fib, 2.0L, 0)).iteration, 1);
  sweep.Add(Ran(1, pi, 3.0L, 2));
  EXPECT_EQ(sweep.Add(Ran(2, fib, 2.6L, std::nullopt, 8)).iteration, 2);
  sweep.Add(Ran(2, pi, 3.0L, 2));
  ASSERT_TRUE(sweep.Advance());
  // Efficiency cores alone.
  EXPECT_EQ(sweep.TimedClass(), std::optional<int>(0));
  EXPECT_EQ(sweep.Add(Ran(1, fib, 4.0L, 8)).iteration, 3);
  sweep.Add(Ran(1, pi, 6.0L, 9));
  ASSERT_TRUE(sweep.Advance());

  // One copy, unpinned: Fibonacci ended on an efficiency core, Pi where nobody could tell.
  EXPECT_EQ(sweep.Test(), 2u);
  EXPECT_FALSE(sweep.TimedClass());
  EXPECT_EQ(sweep.Copies(), 1);
  EXPECT_EQ(sweep.Add(Ran(1, fib, 4.0L, std::nullopt, 8)).iteration, 4);
  sweep.Add(Ran(1, pi, 3.0L, std::nullopt, -1));
  ASSERT_TRUE(sweep.Advance());
  // Eight copies, unpinned: 4 + 4 on the classes in the first iteration, 5 + 3 in the second.
  EXPECT_EQ(sweep.Copies(), 8);
  for (int iteration = 1; iteration <= 2; ++iteration) {
    const int performance = iteration == 1 ? 4 : 5;
    for (int k = 0; k < 8; ++k) {
      sweep.Add(Ran(iteration, fib, 6.0L, std::nullopt, k < performance ? k : 8 + k));
      sweep.Add(Ran(iteration, pi, 6.0L, k));
    }
  }
  ASSERT_TRUE(sweep.Advance());
  // Sixteen copies pinned to every processor.
  for (int p = 0; p < 16; ++p) {
    EXPECT_EQ(sweep.Add(Ran(1, fib, 8.0L, p)).iteration, 7);
  }
  EXPECT_FALSE(sweep.Advance());

  const std::vector<TScalingResult> results = sweep.Results();
  ASSERT_EQ(results.size(), 5u);  // Pi at 1 and 8 copies, Fibonacci at 1, 8 and 16
  // Pi: its one copy of unknown class has none; at 8 copies on performance cores (3 s alone)
  // 6 s is half of what they could do.
  EXPECT_EQ(results[0].workload, pi);
  EXPECT_FALSE(results[0].row.classEfficiency);
  ASSERT_TRUE(results[1].row.classEfficiency);
  EXPECT_DOUBLE_EQ(static_cast<double>(*results[1].row.classEfficiency), 0.5);

  // Fibonacci: one copy's row is the 1-copy test's 4 s alone (the classes' times beside it
  // would make its median 3.3 s), as fast as an efficiency core alone.
  const TScalingRow& one = results[2].row;
  EXPECT_EQ(one.copies, 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(one.medianSeconds), 4.0);
  ASSERT_TRUE(one.classEfficiency);
  EXPECT_DOUBLE_EQ(static_cast<double>(*one.classEfficiency), 1.0);
  // 8 copies at 6 s with 4.5 workers on performance cores (2 s alone) and 3.5 on efficiency
  // cores (4 s alone) per iteration.
  ASSERT_TRUE(results[3].row.classEfficiency);
  EXPECT_DOUBLE_EQ(static_cast<double>(*results[3].row.classEfficiency),
                   (8.0 / 6.0) / (4.5 / 2.0 + 3.5 / 4.0));
  // 16 at 8 s on 8 + 8: 2 of the 8/2 + 8/4 = 6 units a second they could do.
  EXPECT_DOUBLE_EQ(static_cast<double>(results[4].row.efficiency), 0.5);
  ASSERT_TRUE(results[4].row.classEfficiency);
  EXPECT_DOUBLE_EQ(static_cast<double>(*results[4].row.classEfficiency), 2.0 / 6.0);

  EXPECT_EQ(sweep.Tables()[1],
            "Scaling of Fib(30) (median time of one worker)\n"
            "copies    seconds  throughput  efficiency  by class\n"
            "     1      4.000        1.00       100 %     100 %\n"
            "     8      6.000        5.33        67 %      43 %\n"
            "    16      8.000        8.00        50 %      33 %\n");
}

// A class whose test has no time (its worker ran elsewhere) gives no efficiency by class to a
// count with workers on it; and a machine of one class has no class tests and no column, where
// the workers ran notwithstanding.
TEST(ScalingSweepTest, WithoutEveryClassTimedThereIsNoEfficiencyByClass) {
  TScalingSweep untimed({2}, {1, 0}, Hybrid16());
  untimed.Add(Ran(1, TWorkload::wlFib, 2.0L, 0));
  untimed.Advance();
  untimed.Add(Ran(1, TWorkload::wlFib, 9.0L, std::nullopt, 1));  // its pin failed
  untimed.Advance();
  untimed.Add(Ran(1, TWorkload::wlFib, 3.0L, 0));
  untimed.Add(Ran(1, TWorkload::wlFib, 3.0L, 8));
  ASSERT_EQ(untimed.Results().size(), 1u);
  EXPECT_FALSE(untimed.Results()[0].row.classEfficiency);

  TScalingSweep oneClass({1, 2}, {}, OneClass(2));
  TScalingSweep plain({1, 2});
  for (TScalingSweep* sweep : {&oneClass, &plain}) {
    EXPECT_FALSE(sweep->TimedClass());
    EXPECT_EQ(sweep->Copies(), 1);
    sweep->Add(Ran(1, TWorkload::wlFib, 2.0L, 0));
    ASSERT_TRUE(sweep->Advance());
    sweep->Add(Ran(1, TWorkload::wlFib, 3.0L, 0));
    sweep->Add(Ran(1, TWorkload::wlFib, 3.0L, 1));
    EXPECT_FALSE(sweep->Advance());
  }
  EXPECT_EQ(oneClass.Tables(), plain.Tables());
  EXPECT_EQ(oneClass.Tables()[0].find("by class"), std::string::npos);
}

}  // namespace
