#include <gtest/gtest.h>

#include "cli/BarChart.h"
#include "cli/BuildInfo.h"
#include "cli/RunWarnings.h"
#include "platform/HostFacts.h"
#include "platform/TerminalGlyphs.h"

namespace {

TEST(RunWarningsTest, MachineAndBuild) {
  EXPECT_FALSE(GovernorWarning(std::nullopt));
  EXPECT_FALSE(GovernorWarning("performance"));
  const auto governor = GovernorWarning("powersave,performance");
  ASSERT_TRUE(governor);
  EXPECT_EQ(governor->kind, "governor");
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
      EXPECT_EQ(warning->kind, "disturbed");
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

TEST(RunWarningsTest, OutliersByMedianAbsoluteDeviation) {
  auto times = [](std::vector<long double> seconds) {
    std::vector<TTimedWorker> result;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      result.push_back({static_cast<int>(i + 1), "Pi(15000)", seconds[i], std::nullopt});
    }
    return result;
  };
  // Median 10.1, deviations 0.1, 0.1, 0, 0.1, 4.9: MAD 0.1, so 15.0 scores 33.
  const auto warnings = OutlierWarnings(times({10.0L, 10.2L, 10.1L, 10.0L, 15.0L}));
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].kind, "outlier");
  EXPECT_EQ(warnings[0].message.rfind("Pi(15000) in iteration 5 took 15.000 s", 0), 0U);
  // An ordinary spread, two values, identical values: nothing.
  EXPECT_TRUE(OutlierWarnings(times({10.0L, 10.3L, 10.1L, 9.8L, 10.4L})).empty());
  EXPECT_TRUE(OutlierWarnings(times({10.0L, 30.0L})).empty());
  EXPECT_TRUE(OutlierWarnings(times({10.0L, 10.0L, 10.0L, 12.0L})).empty());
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
