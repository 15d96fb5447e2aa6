#include <gtest/gtest.h>

#include "platform/system/HostFacts.h"
#include "platform/system/TerminalGlyphs.h"
#include "reports/BarChart.h"
#include "reports/BuildInfo.h"
#include "reports/RunWarnings.h"
#include "reports/TerminalText.h"

namespace {

TEST(RunWarningsTest, MachineAndBuild) {
  EXPECT_FALSE(GovernorWarning(std::nullopt));
  EXPECT_FALSE(GovernorWarning("performance"));
  const auto governor = GovernorWarning("powersave,performance");
  ASSERT_TRUE(governor);
  EXPECT_EQ(governor->kind, TWarningKind::governor);
  EXPECT_NE(governor->message.find("'powersave,performance', not 'performance'"),
            std::string::npos);

  EXPECT_FALSE(LoadWarning(1.0, 1.0));  // equal is not more
  EXPECT_FALSE(LoadWarning(std::nullopt, 0.0));
  EXPECT_FALSE(LoadWarning(5.0, std::nullopt));
  const auto load = LoadWarning(2.5, 0.25);
  ASSERT_TRUE(load);
  EXPECT_NE(load->message.find("(2.50) exceeds the number of idle processors (0.25)"),
            std::string::npos);

  EXPECT_FALSE(BuildWarning(true, "Release", ""));
  EXPECT_FALSE(BuildWarning(true, "RelWithDebInfo", ""));
  EXPECT_TRUE(BuildWarning(true, "Debug", ""));
  EXPECT_TRUE(BuildWarning(false, "", ""));
  const auto sanitizer = BuildWarning(true, "RelWithDebInfo", "address");
  ASSERT_TRUE(sanitizer);
  EXPECT_NE(sanitizer->message.find("address sanitizer build"), std::string::npos);
}

TEST(RunWarningsTest, DisturbedWorker) {
  const struct {
    long double wall;
    std::optional<long double> cpu;
    bool warned;
  } cases[] = {
      {10.0L, 9.6L, false},   // 4 % short
      {10.0L, 9.4L, true},    // 6 % short
      {10.0L, 10.2L, false},  // more processor time than wall time: clocks' granularity
      {10.0L, std::nullopt, false},
      {0.005L, 0.0001L, false},  // 98 % short, but only of a thread start's few milliseconds
      {0.5L, 0.2L, true},
  };
  for (const auto& c : cases) {
    const auto warning = DisturbanceWarning({3, "Fib(46)", c.wall, c.cpu});
    EXPECT_EQ(warning.has_value(), c.warned) << static_cast<double>(c.wall);
    if (warning) {
      EXPECT_EQ(warning->kind, TWarningKind::disturbed);
      EXPECT_EQ(warning->message.rfind("iteration 3, worker Fib(46): ", 0), 0U) << warning->message;
    }
  }
}

// Windows charges a thread's time in whole 15.6 ms ticks: a worker of 50 ms can read as two
// ticks (31.25 ms) without having waited at all, and must not be called descheduled.
TEST(RunWarningsTest, ACoarseProcessorClockIsNotADisturbance) {
  constexpr long double kTick = 0.015625L;
  const struct {
    long double wall;
    long double cpu;
    bool warned;
  } cases[] = {
      {0.050L, 0.03125L, false},   // 37 % short by the clock, within two ticks
      {0.09375L, 0.0625L, false},  // exactly two ticks short
      {0.100L, 0.046875L, true},   // over three ticks short: more than the clock explains
      {0.5L, 0.2L, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisturbanceWarning({1, "Pi(15000)", c.wall, c.cpu, kTick}).has_value(), c.warned)
        << static_cast<double>(c.wall) << " s wall, " << static_cast<double>(c.cpu) << " s cpu";
  }
}

// However many workers were disturbed, a workload gets one warning, at the end: how many of
// how many, the range of their lost share, and the worst few named, worst first.
TEST(RunWarningsTest, DisturbedWorkersAreOneWarningPerWorkload) {
  TDisturbanceTally tally;
  // 16 workers of 1 s each: 7 lost 6 % to 36 % of their time, the rest nothing.
  const long double lost[] = {0.10L, 0, 0.36L, 0.06L, 0, 0,     0.20L, 0,
                              0.30L, 0, 0.07L, 0,     0, 0.12L, 0,     0};
  int iteration = 0;
  for (const long double share : lost) {
    ++iteration;
    EXPECT_FALSE(tally.Add({iteration, "Pi(15000)", 1.0L, 1.0L - share}))
        << "nothing is said while the run goes on";
  }
  EXPECT_EQ(tally.Disturbed(), 7U);
  const auto warning = tally.Closing("Pi(15000)");
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->kind, TWarningKind::disturbed);
  EXPECT_EQ(warning->message,
            "Pi(15000): 7 of 16 workers were descheduled (6\u201336 % of their time)");
  EXPECT_EQ(warning->count, 7U);
  EXPECT_EQ(warning->judged, 16U);
  ASSERT_EQ(warning->worst.size(), kWarnedIterationsListed);
  const int worstFirst[] = {3, 9, 7, 14, 1};
  for (std::size_t i = 0; i < kWarnedIterationsListed; ++i) {
    EXPECT_EQ(warning->worst[i].iteration, worstFirst[i]) << i;
  }

  // One disturbed worker reads in the singular; none, no warning at all.
  TDisturbanceTally single;
  single.Add({1, "Fib(42)", 1.0L, 0.5L});
  single.Add({2, "Fib(42)", 1.0L, 1.0L});
  EXPECT_EQ(single.Closing("Fib(42)")->message,
            "Fib(42): 1 of 2 workers was descheduled (50 % of its time)");
  TDisturbanceTally calm;
  calm.Add({1, "Fib(42)", 1.0L, 1.0L});
  calm.Add({2, "Fib(42)", 1.0L, std::nullopt});
  EXPECT_FALSE(calm.Closing("Fib(42)"));
}

// A million disturbed iterations keep the same few words and the same five names.
TEST(RunWarningsTest, DisturbedTallyStaysSmallOverAMillionWorkers) {
  TDisturbanceTally tally;
  for (int i = 1; i <= 1'000'000; ++i) {
    tally.Add({i, "Fib(30)", 0.1L, 0.05L + (i % 1000) * 1e-5L});
  }
  const auto warning = tally.Closing("Fib(30)");
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->count, 1'000'000U);
  EXPECT_EQ(warning->worst.size(), kWarnedIterationsListed);
  EXPECT_EQ(warning->worst.front().iteration, 1000);  // the first of the deepest losses
  EXPECT_LT(warning->message.size(), 200U);
}

TEST(RunWarningsTest, OutliersAreOneWarningWithTheirCountAndTheWorst) {
  const struct {
    std::vector<long double> seconds;
    std::size_t stride;
    std::size_t iterations;
    int warmup;
    std::size_t count;
    std::vector<int> worst;
    std::string message;  // its start
    std::string advice;   // its end; empty for none
  } cases[] = {
      // Median 10.1, deviations 0.1, 0.1, 0, 0.1, 4.9: MAD 0.1, so 15.0 scores 33.
      {{10.0L, 10.2L, 10.1L, 10.0L, 15.0L},
       1,
       5,
       0,
       1,
       {5},
       "Pi(15000): 1 of 5 iterations were statistical outliers; the worst, iteration 5, took "
       "15 s (median 10.1 s, median absolute deviation 0.1 s)",
       ""},
      // Microseconds, the first iteration the slowest: three decimals would read "0.000 s".
      {{32.1e-6L, 1.00e-6L, 1.01e-6L, 1.02e-6L, 0.99e-6L, 1.00e-6L, 20.0e-6L, 1.01e-6L},
       1,
       8,
       0,
       2,
       {1, 7},
       "Pi(15000): 2 of 8 iterations were statistical outliers; the worst, iteration 1, took "
       "3.21e-05 s (median 1.01e-06 s,",
       "; the first iteration was among the slow ones: --warmup N runs uncounted iterations "
       "first"},
      // As many digits as tell the worst from the median; a sample of a longer run says so.
      {{10.0001L, 10.0002L, 10.0001L, 10.0000L, 10.0012L},
       2,
       9,
       2,
       1,
       {9},
       "Pi(15000): 1 of 5 iterations (an even sample of 9) were statistical outliers; the worst, "
       "iteration 9, took 10.0012 s (median 10.0001 s,",
       ""},
      {{30.0L, 10.0L, 10.1L, 10.2L, 10.1L},
       1,
       5,
       2,
       1,
       {1},
       "Pi(15000): 1 of 5",
       "than 2 runs uncounted iterations first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto warning = OutlierWarning("Pi(15000)", c.seconds, c.stride, c.iterations, c.warmup);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->kind, TWarningKind::outlier);
    EXPECT_EQ(warning->message.rfind(c.message, 0), 0U) << warning->message;
    const bool advised = warning->message.find("--warmup") != std::string::npos;
    EXPECT_EQ(advised, !c.advice.empty()) << warning->message;
    if (advised) {
      EXPECT_TRUE(warning->message.ends_with(c.advice)) << warning->message;
    }
    EXPECT_EQ(warning->count, c.count);
    EXPECT_EQ(warning->judged, c.seconds.size());
    std::vector<int> worst;
    for (const TWarnedIteration& w : warning->worst) {
      worst.push_back(w.iteration);
    }
    EXPECT_EQ(worst, c.worst);
  }
  // Many outliers: the count holds them all, the list only the worst few.
  std::vector<long double> many(40, 10.0L);
  for (std::size_t i = 0; i < 40; i += 4) {
    many[i + 1] = 10.1L;
    many[i + 3] = 20.0L + static_cast<long double>(i);
  }
  const auto crowd = OutlierWarning("Pi(15000)", many, 1, many.size(), 0);
  ASSERT_TRUE(crowd);
  EXPECT_EQ(crowd->count, 10U);
  ASSERT_EQ(crowd->worst.size(), kWarnedIterationsListed);
  EXPECT_EQ(crowd->worst[0].iteration, 40);
  EXPECT_EQ(crowd->worst[0].seconds, 56.0L);
  // An ordinary spread, two values, identical values: nothing.
  EXPECT_FALSE(OutlierWarning("Pi(15000)", {10.0L, 10.3L, 10.1L, 9.8L, 10.4L}, 1, 5, 0));
  EXPECT_FALSE(OutlierWarning("Pi(15000)", {10.0L, 30.0L}, 1, 2, 0));
  EXPECT_FALSE(OutlierWarning("Pi(15000)", {10.0L, 10.0L, 10.0L, 12.0L}, 1, 4, 0));
}

TEST(HostFactsTest, IdleProcessorsBetweenReadings) {
  EXPECT_DOUBLE_EQ(*plat::IdleProcessorsBetween({100, 1000}, {250, 1200}, 4), 3.0);
  EXPECT_FALSE(plat::IdleProcessorsBetween({100, 1000}, {100, 1000}, 4));
  EXPECT_FALSE(plat::IdleProcessorsBetween({100, 1000}, {50, 1200}, 4));
  EXPECT_GE(plat::LogicalProcessors(), 1U);
}

TEST(TerminalGlyphsTest, BlocksOnlyOnAUtf8NonDumbTerminal) {
  EXPECT_TRUE(plat::BlockCharactersUsable("UTF-8", "xterm-256color"));
  EXPECT_TRUE(plat::BlockCharactersUsable("utf8", nullptr));
  EXPECT_FALSE(plat::BlockCharactersUsable("UTF-8", "dumb"));
  EXPECT_FALSE(plat::BlockCharactersUsable("ANSI_X3.4-1968", "xterm"));
  EXPECT_FALSE(plat::BlockCharactersUsable(nullptr, "xterm"));
}

TEST(BarChartTest, BlocksAndAsciiFallback) {
  const std::vector<TBar> bars = {
      {"baseline", 10.0L, "10.000 s"}, {"this run", 5.0625L, "5.063 s"}, {"none", 0.0L, ""}};
  const auto blocks = DrawBarChart(bars, 8, true);
  ASSERT_EQ(blocks.size(), 3U);
#if defined(_WIN32)
  // Windows' console fonts have the full block but draw the eighths and the box-drawing line
  // as empty boxes: whole full blocks, rounded to the nearest cell, after an ASCII bar.
  EXPECT_EQ(blocks[0], "baseline |\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 10.000 s");
  EXPECT_EQ(blocks[1], "this run |\u2588\u2588\u2588\u2588     5.063 s");
  EXPECT_EQ(blocks[2], "none     |");
  EXPECT_EQ(DrawBarChart({{"a", 8.0L, ""}, {"b", 1.5L, ""}}, 8, true)[1], "b |\u2588\u2588");
#else
  // 8 cells for the largest; 5.0625 / 10 * 8 = 4.05 cells: four full blocks and no eighth.
  EXPECT_EQ(blocks[0], "baseline \u2502\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588 10.000 s");
  EXPECT_EQ(blocks[1], "this run \u2502\u2588\u2588\u2588\u2588     5.063 s");
  EXPECT_EQ(blocks[2], "none     \u2502");
  // A partial cell in eighths: 1.5 of 8 cells.
  EXPECT_EQ(DrawBarChart({{"a", 8.0L, ""}, {"b", 1.5L, ""}}, 8, true)[1], "b \u2502\u2588\u258c");
#endif

  const auto ascii = DrawBarChart(bars, 8, false);
  EXPECT_EQ(ascii[0], "baseline |######## 10.000 s");
  EXPECT_EQ(ascii[1], "this run |####     5.063 s");
  for (const std::string& line : ascii) {
    for (const char c : line) {
      EXPECT_LT(static_cast<unsigned char>(c), 0x80U) << line;
    }
  }
  EXPECT_EQ(DisplayWidth("h\u00e9te"), 4U);
}

}  // namespace

namespace {

TEST(BuildInfoTest, TimestampAndThisBuild) {
  using namespace std::chrono;
  const sys_days day = year{2026} / December / 16;
  EXPECT_EQ(IsoUtcTimestamp(day + hours{6} + minutes{42} + seconds{3} + milliseconds{999}),
            "2026-12-16T06:42:03Z");
  EXPECT_EQ(IsoUtcTimestamp(sys_days{year{1999} / January / 1}), "1999-01-01T00:00:00Z");
  EXPECT_FALSE(ThisBuild().compiler.empty());
  // The tests are built like the program: a sanitizer build says so.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  EXPECT_FALSE(ThisBuild().sanitizer.empty());
#endif
}

}  // namespace
