// The values of the options that spread a test over the machine, and the scaling table.
#include <gtest/gtest.h>

#include "cli/PlacementOptions.h"
#include "reports/ScalingTable.h"
#include "tests/support/FakeTopologies.h"

namespace {

using plat::TProcessorTopology;
using test_support::Hybrid16;
using test_support::OneClass;

std::vector<int> Range(int first, int last) {
  std::vector<int> all;
  for (int p = first; p <= last; ++p) {
    all.push_back(p);
  }
  return all;
}

TEST(PlacementOptionsTest, Copies) {
  std::string error;
  EXPECT_EQ(ParseCopies("all", error), (TCopies{true, 0}));
  EXPECT_EQ(ParseCopies("1", error), (TCopies{false, 1}));
  EXPECT_EQ(ParseCopies("4096", error), (TCopies{false, 4096}));
  for (const char* bad : {"0", "-2", "4097", "2x", "", " 3", "ALL", "1e3"}) {
    error.clear();
    EXPECT_FALSE(ParseCopies(bad, error)) << bad;
    EXPECT_EQ(error, "invalid copy count '" + std::string(bad) +
                         "' for option '--copies' (a number from 1 to 4096, or 'all')");
  }
  // N is of each workload; all is the usable processors split between them.
  EXPECT_EQ(CopiesPerWorkload({true, 0}, 16, 2), (std::vector<int>{8, 8}));
  EXPECT_EQ(CopiesPerWorkload({true, 0}, 3, 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(CopiesPerWorkload({true, 0}, 16, 1), (std::vector<int>{16}));
  EXPECT_EQ(CopiesPerWorkload({true, 0}, 0, 1), (std::vector<int>{1}));  // the system could not say
  EXPECT_EQ(CopiesPerWorkload({false, 3}, 16, 2), (std::vector<int>{3, 3}));
  EXPECT_EQ(CopiesPerWorkload({false, 3}, 16, 1), (std::vector<int>{3}));
}

// Every usable processor busy, split between the workloads, and each workload at least once.
TEST(PlacementOptionsTest, CopiesSplitBetweenWorkloads) {
  EXPECT_EQ(SplitCopies(16, 2), (std::vector<int>{8, 8}));
  EXPECT_EQ(SplitCopies(3, 2), (std::vector<int>{2, 1}));
  EXPECT_EQ(SplitCopies(1, 2), (std::vector<int>{1, 1}));
  EXPECT_EQ(SplitCopies(7, 1), (std::vector<int>{7}));
  EXPECT_EQ(SplitCopies(0, 1), (std::vector<int>{1}));
  EXPECT_TRUE(SplitCopies(4, 0).empty());
}

TEST(PlacementOptionsTest, ScalingCopyCounts) {
  EXPECT_EQ(ScalingCopyCounts(1), (std::vector<int>{1}));
  EXPECT_EQ(ScalingCopyCounts(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(ScalingCopyCounts(6), (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(ScalingCopyCounts(16), (std::vector<int>{1, 2, 4, 8, 16}));
  EXPECT_EQ(ScalingCopyCounts(17), (std::vector<int>{1, 2, 4, 8, 16, 17}));
}

TEST(PlacementOptionsTest, Durations) {
  const struct {
    const char* text;
    double seconds;
  } good[] = {{"90s", 90},    {"90", 90},    {"10m", 600},  {"2h", 7200},
              {"1.5h", 5400}, {"1d", 86400}, {"0.5s", 0.5}, {"30d", 30 * 86400.0}};
  for (const auto& c : good) {
    std::string error;
    EXPECT_EQ(ParseDuration(c.text, error), c.seconds) << c.text << ": " << error;
  }
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"10x",
       "invalid duration '10x' for option '--duration' (a number of seconds, or with s, "
       "m, h or d: 90s, 10m, 2h)"},
      {"",
       "invalid duration '' for option '--duration' (a number of seconds, or with s, m, h "
       "or d: 90s, 10m, 2h)"},
      {"m",
       "invalid duration 'm' for option '--duration' (a number of seconds, or with s, m, "
       "h or d: 90s, 10m, 2h)"},
      {"-5s",
       "invalid duration '-5s' for option '--duration' (a number of seconds, or with s, "
       "m, h or d: 90s, 10m, 2h)"},
      {"1h30m",
       "invalid duration '1h30m' for option '--duration' (a number of seconds, or "
       "with s, m, h or d: 90s, 10m, 2h)"},
      {"inf",
       "invalid duration 'inf' for option '--duration' (a number of seconds, or with s, "
       "m, h or d: 90s, 10m, 2h)"},
      {"0s", "option '--duration': '0s' is no time at all"},
      {"31d", "option '--duration': '31d' is longer than 30 days"},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(ParseDuration(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(PlacementOptionsTest, CpusAreCheckedAgainstTheUsableOnes) {
  std::string error;
  EXPECT_EQ(ParseCpusOption("0-3,8", Range(0, 15), error), (std::vector<int>{0, 1, 2, 3, 8}));
  EXPECT_EQ(ParseCpusOption("0-15:4", Range(0, 15), error), (std::vector<int>{0, 4, 8, 12}));

  EXPECT_FALSE(ParseCpusOption("0-3,x", Range(0, 15), error));
  EXPECT_EQ(error,
            "invalid processor list '0-3,x' for option '--cpus': 'x' is not a processor number "
            "in 'x'");
  EXPECT_FALSE(ParseCpusOption("1,9", {0, 1, 2, 3, 8}, error));
  EXPECT_EQ(error,
            "option '--cpus': processor 9 is not one this program may run on (it may use "
            "0-3,8)");
  EXPECT_FALSE(ParseCpusOption(" ", Range(0, 1), error));
  EXPECT_EQ(error, "option '--cpus' requires at least one processor, as in '0-3,8'");
}

TEST(PlacementOptionsTest, PlaceChoosesAClassOfCore) {
  std::string error;
  EXPECT_EQ(ParsePlace("performance", error), TPlace::performance);
  EXPECT_EQ(ParsePlace("efficiency", error), TPlace::efficiency);
  EXPECT_FALSE(ParsePlace("fast", error));
  EXPECT_EQ(error,
            "invalid argument 'fast' for option '--place'\nValid arguments are:\n"
            "  - 'performance'\n  - 'efficiency'");

  const TProcessorTopology hybrid = Hybrid16();
  EXPECT_EQ(ChooseClassProcessors(TPlace::performance, hybrid, Range(0, 15), error), Range(0, 7));
  EXPECT_EQ(ChooseClassProcessors(TPlace::efficiency, hybrid, Range(0, 15), error), Range(8, 15));
  // Within --cpus.
  EXPECT_EQ(ChooseClassProcessors(TPlace::efficiency, hybrid, {6, 7, 8, 9}, error),
            (std::vector<int>{8, 9}));
  EXPECT_FALSE(ChooseClassProcessors(TPlace::efficiency, hybrid, Range(0, 3), error));
  EXPECT_EQ(error, "option '--place efficiency': none of the processors 0-3 is an efficiency core");

  EXPECT_FALSE(ChooseClassProcessors(TPlace::efficiency, OneClass(2), Range(0, 1), error));
  EXPECT_EQ(error, "option '--place efficiency': this machine has one class of processor");
  EXPECT_FALSE(ChooseClassProcessors(TPlace::performance, OneClass(2), Range(0, 1), error));
  EXPECT_EQ(error, "option '--place performance': this machine has one class of processor");
}

// Workers take one thread of each performance core, then the efficiency cores, then the
// siblings, and go round again when there are more workers than processors.
TEST(PlacementOptionsTest, WorkersAreSpreadOverCoresFirst) {
  const TProcessorTopology hybrid = Hybrid16();
  EXPECT_EQ(AssignProcessors(4, Range(0, 15), hybrid), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(AssignProcessors(6, Range(0, 15), hybrid), (std::vector<int>{0, 2, 4, 6, 1, 3}));
  EXPECT_EQ(AssignProcessors(5, {9, 8, 0, 1}, hybrid), (std::vector<int>{0, 1, 8, 9, 0}));
  EXPECT_EQ(AssignProcessors(3, {5, 7}, TProcessorTopology{}), (std::vector<int>{5, 7, 5}));
  EXPECT_TRUE(AssignProcessors(3, {}, hybrid).empty());
}

TEST(ScalingTableTest, ThroughputAndEfficiency) {
  // One copy 2 s; two copies as fast; four copies share cores (3 s); eight at 5 s.
  const std::vector<TScalingRow> rows =
      ScalingRows({{1, 2.0L}, {2, 2.0L}, {4, 3.0L}, {8, 5.0L}, {16, 0.0L}});
  ASSERT_EQ(rows.size(), 4U);  // no time, no row
  const double throughput[] = {1.0, 2.0, 4.0 * 2 / 3, 8.0 * 2 / 5};
  const double efficiency[] = {1.0, 1.0, 2.0 / 3, 2.0 / 5};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(rows[i].throughput), throughput[i], 1e-12) << i;
    EXPECT_NEAR(static_cast<double>(rows[i].efficiency), efficiency[i], 1e-12) << i;
    EXPECT_FALSE(rows[i].classEfficiency);
  }
  EXPECT_EQ(ScalingTableText("Fib(46)", rows),
            "Scaling of Fib(46) (median time of one worker)\n"
            "copies    seconds  throughput  efficiency\n"
            "     1      2.000        1.00       100 %\n"
            "     2      2.000        2.00       100 %\n"
            "     4      3.000        2.67        67 %\n"
            "     8      5.000        3.20        40 %\n");
  EXPECT_TRUE(ScalingRows({}).empty());
}

// On a hybrid machine an efficiency core is slower alone: 16 workers on 8 performance cores (2 s
// alone) and 8 efficiency cores (4 s alone) can at best do 8/2 + 8/4 = 6 units per second. At
// 4 s each they do 4: two thirds of that, though half of 16 copies of one alone.
TEST(ScalingTableTest, HybridEfficiencyAgainstEachClassAlone) {
  const std::vector<TScalingRow> rows =
      ScalingRows({{1, 2.0L, {0, 1}}, {16, 4.0L, {8, 8}}, {2, 2.0L, {}}}, {4.0L, 2.0L});
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_NEAR(static_cast<double>(rows[1].efficiency), 0.5, 1e-12);
  ASSERT_TRUE(rows[1].classEfficiency);
  EXPECT_NEAR(static_cast<double>(*rows[1].classEfficiency), 4.0 / 6.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(*rows[0].classEfficiency), 1.0, 1e-12);
  EXPECT_FALSE(rows[2].classEfficiency);  // not placed: no classes known
  EXPECT_NE(ScalingTableText("Pi(15000)", rows).find("efficiency  by class\n"), std::string::npos);
  EXPECT_NE(ScalingTableText("Pi(15000)", rows)
                .find("    16      4.000        8.00        50 %      67 %\n"),
            std::string::npos)
      << ScalingTableText("Pi(15000)", rows);

  // A class with no time of its own alone: no class efficiency.
  EXPECT_FALSE(ScalingRows({{1, 2.0L}, {4, 3.0L, {2, 2}}}, {0.0L, 2.0L})[1].classEfficiency);
}

}  // namespace
