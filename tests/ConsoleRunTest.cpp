// The console runner's test run, on scripted workers and fake clocks: the lines it prints are
// the window's, and its summary and JSON document hold what was measured.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/ConsoleRun.h"
#include "cli/JsonReport.h"
#include "platform/Console.h"
#include "platform/Interrupt.h"
#include "platform/MainThread.h"
#include "platform/Registry.h"
#include "platform/Terminal.h"
#include "tests/FakeTimeServices.h"
#include "tests/RunScenarios.h"
#include "tests/ScriptedLauncher.h"

namespace {

using Lines = std::vector<std::string>;
using test_support::ScriptedLauncher;

constexpr std::size_t kStartupLines = 11;  // the ten-line report and the notice

plat::TMemoryRegistry MachineRegistry() {
  const char* cpu = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  const char* os = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  plat::TMemoryRegistry registry;
  registry.SetValue(plat::HKEY_LOCAL_MACHINE, cpu, "ProcessorNameString",
                    plat::TRegValue::String("Test CPU"));
  registry.SetValue(plat::HKEY_LOCAL_MACHINE, cpu, "~MHz", plat::TRegValue::Dword(2400));
  registry.SetValue(plat::HKEY_LOCAL_MACHINE, os, "ProductName",
                    plat::TRegValue::String("Test OS"));
  return registry;
}

class ConsoleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_time::Reset();
    plat::ReopenMainThreadQueue();
    plat::InstallInterruptHandler();
    plat::ClearInterrupt();
  }
  void TearDown() override {
    plat::ReopenMainThreadQueue();
    plat::ClearInterrupt();
  }

  // Starts a run of `options` on scripted workers; the separators are fixed after the
  // application has read the machine's.
  std::unique_ptr<TConsoleRun> StartRun(TCliOptions options) {
    options.quiet = true;       // keep the test's own output clean; Lines() still has every line
    options.noWarnings = true;  // the record keeps them
    auto run = std::make_unique<TConsoleRun>(options, launcher, true);
    plat::TScopedRegistry useHive(registry);
    plat::FormatSettings = {".", ","};
    started = run->Start();
    plat::FormatSettings = {".", ","};
    return run;
  }

  void Play(TConsoleRun& run, const std::vector<test_support::TScriptStep>& steps) {
    for (const test_support::TScriptStep& step : steps) {
      EXPECT_TRUE(run.Tick());
      fake_time::Current().counter += static_cast<std::int64_t>(step.advanceSeconds * 1e9 + 0.5);
      launcher.Finish(step.finish);
    }
    EXPECT_FALSE(run.Tick());
  }

  static Lines TestLines(const TConsoleRun& run) {
    const Lines& all = run.Lines();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(kStartupLines, all.size())),
                 all.end());
  }

  plat::TMemoryRegistry registry = MachineRegistry();
  ScriptedLauncher launcher;
  bool started = false;
};

// The window's tests play the same scripts: the same lines in both programs.
class ScriptedConsoleRunTest : public ConsoleRunTest,
                               public ::testing::WithParamInterface<test_support::TRunScenario> {};

TEST_P(ScriptedConsoleRunTest, PrintsTheWindowsLines) {
  const test_support::TRunScenario& scenario = GetParam();
  TCliOptions options;
  options.iterations = scenario.iterations;
  options.fibN = scenario.fibN;
  options.runPi = scenario.pi;
  options.runFib = scenario.fib;
  auto run = StartRun(options);
  ASSERT_TRUE(started);
  Play(*run, scenario.steps);
  EXPECT_EQ(run->Finish(), 0);

  const Lines& all = run->Lines();
  ASSERT_GE(all.size(), kStartupLines + scenario.lines.size());
  EXPECT_EQ(all[0], "CPU Name: Test CPU");
  EXPECT_EQ(all[10], "NOTICE: This test takes one to five minutes per multithreaded iteration.");
  const Lines testLines(
      all.begin() + kStartupLines,
      all.begin() + static_cast<std::ptrdiff_t>(kStartupLines + scenario.lines.size()));
  EXPECT_EQ(testLines, scenario.lines);
  // Only a run of several iterations adds the summary.
  EXPECT_EQ(all.size() > kStartupLines + scenario.lines.size(), scenario.iterations > 1);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScriptedConsoleRunTest,
                         ::testing::ValuesIn(test_support::RunScenarios()),
                         test_support::ScenarioCaseName());

TEST_F(ConsoleRunTest, SeveralIterationsEndWithASummaryOfEachWorkload) {
  TCliOptions options;
  options.iterations = 3;
  auto run = StartRun(options);
  Play(*run, {{100, 'P'}, {10, 'F'}, {90, 'P'}, {20, 'F'}, {110, 'F'}, {0, 'P'}});
  ASSERT_EQ(run->Finish(), 0);
  const Lines lines = TestLines(*run);
  ASSERT_GE(lines.size(), 5u);
  const Lines summary(lines.end() - 5, lines.end());
  // Pi took 100, 90 and 110 s; Fibonacci 110 s each time.
  EXPECT_EQ(summary, (Lines{
                         "Summary over 3 iterations: mean, median, minimum, maximum, standard "
                         "deviation",
                         "Pi(15000) time (s): 100.00, 100.00, 90.00, 110.00, 10.00",
                         "Pi(15000) score: 1,161.07, 1,153.30, 1,048.45, 1,281.44, 116.69",
                         "Fib(46) time (s): 110.00, 110.00, 110.00, 110.00, 0.00",
                         "Fib(46) score: 1,015.64, 1,015.64, 1,015.64, 1,015.64, 0.00",
                     }));
}

TEST_F(ConsoleRunTest, TheJsonDocumentHoldsWhatWasMeasuredAndRoundTrips) {
  TCliOptions options;
  options.iterations = 2;
  options.jsonPath = "-";  // the document is built here, not written
  auto run = StartRun(options);
  Play(*run, {{115.33, 'F'}, {0, 'P'}, {115.33, 'F'}, {0, 'P'}});
  plat::TScopedRegistry useHive(registry);
  const std::string text = JsonReport(options, run->Record(), *run->IterationLog(), frmThreads);

  const nlohmann::json document = nlohmann::json::parse(text);
  EXPECT_EQ(nlohmann::json::parse(document.dump()), document);
  EXPECT_EQ(document["version"], "v0.11");
  EXPECT_EQ(document["reference_seconds"]["pi_beside_fib"], 115.33);
  EXPECT_EQ(document["system"]["processor_name"], "Test CPU");
  EXPECT_EQ(document["system"]["nominal_mhz"], 2400);
  EXPECT_EQ(document["system"]["vendor_id"], "");
  EXPECT_EQ(document["options"]["workloads"], nlohmann::json({"pi", "fib"}));
  ASSERT_EQ(document["iterations"].size(), 2u);
  const nlohmann::json& first = document["iterations"][0];
  EXPECT_EQ(first["index"], 1);
  ASSERT_EQ(first["workers"].size(), 2u);
  EXPECT_EQ(first["workers"][0]["workload"], "fib");
  EXPECT_EQ(first["workers"][0]["argument"], 46);
  EXPECT_DOUBLE_EQ(first["workers"][0]["seconds"].get<double>(), 115.33);
  EXPECT_NEAR(first["workers"][0]["score"].get<double>(), 968.698, 1e-3);
  EXPECT_EQ(document["iterations"][1]["index"], 2);
  EXPECT_NEAR(document["combined"]["score"].get<double>(), 1000.0, 1e-9);
  EXPECT_DOUBLE_EQ(document["total_seconds"].get<double>(), 230.66);
  EXPECT_EQ(document["summary"]["pi"]["seconds"]["count"], 2);
  EXPECT_FALSE(document["interrupted"]);
  EXPECT_TRUE(document["errors"].empty());
  // Plain numbers whatever the separators: no thousands separator inside the document.
  EXPECT_EQ(text.find("1,000"), std::string::npos);
}

TEST_F(ConsoleRunTest, AnInterruptionEndsTheTestWithoutScoresForUnfinishedWorkers) {
  TCliOptions options;
  options.iterations = 2;
  auto run = StartRun(options);
  EXPECT_TRUE(run->Tick());
  fake_time::Current().counter += 50'000'000'000;
  launcher.Finish('F');  // one worker done, the Pi worker still running

  plat::RequestInterrupt(SIGINT);
  EXPECT_FALSE(run->Tick());
  EXPECT_EQ(run->Finish(), 130);
  EXPECT_EQ(TestLines(*run), (Lines{"**** Test Starts ****", "Test, Score, Time(s)",
                                    "====  =====  =======", "Fib(46), 2,234.40, 50.00",
                                    "Test interrupted.", "**** Test Ends ****", ""}));
  EXPECT_TRUE(run->Record().interrupted);
}

TEST_F(ConsoleRunTest, AFailedLaunchIsReportedAndEndsWithAFailureStatus) {
  launcher.failFib = "Thread creation error: Resource temporarily unavailable";
  TCliOptions options;
  auto run = StartRun(options);
  ASSERT_TRUE(started);
  Play(*run, {{10, 'P'}});
  EXPECT_EQ(run->Finish(), 1);
  ASSERT_EQ(run->Record().errors.size(), 1u);
  EXPECT_EQ(run->Record().errors[0], "Thread creation error: Resource temporarily unavailable.");
  EXPECT_EQ(TestLines(*run).back(), "");
}

TEST_F(ConsoleRunTest, AnInterruptBeforeTheTestStartsLaunchesNothing) {
  plat::RequestInterrupt(SIGINT);  // as if Ctrl-C came during the clock measurement at start-up
  TCliOptions options;
  auto run = StartRun(options);
  EXPECT_FALSE(started);
  EXPECT_TRUE(launcher.launched.empty());
  EXPECT_EQ(run->Finish(), 130);
  for (const std::string& line : run->Lines()) {
    EXPECT_EQ(line.find("Test Starts"), std::string::npos);
  }
}

TEST_F(ConsoleRunTest, TheLiveLineShowsTheTimesTheTestMeasured) {
  TCliOptions options;
  auto run = StartRun(options);
  EXPECT_TRUE(run->Tick());
  fake_time::Current().counter += 50'000'000'000;
  launcher.Finish('F');
  fake_time::Current().counter += 2'000'000'000;
  // The finished worker shows the time its result line shows, the other one its running time.
  EXPECT_EQ(run->LiveText(), "Iteration 1 of 1  Pi(15000) 52.0 s  Fib(46) 50.0 s done");
  launcher.Finish('P');
  EXPECT_FALSE(run->Tick());
  EXPECT_EQ(run->Finish(), 0);
}

// The warm-up runs as a test of its own before the measured one and is in no figure: the
// lines, the statistics and the JSON are those of the measured iterations alone.
TEST_F(ConsoleRunTest, WarmupIterationsAreLeftOutOfEveryFigure) {
  const std::vector<test_support::TScriptStep> measured = {
      {100, 'P'}, {10, 'F'}, {90, 'P'}, {20, 'F'}};
  TCliOptions options;
  options.iterations = 2;
  auto plain = StartRun(options);
  Play(*plain, measured);
  ASSERT_EQ(plain->Finish(), 0);
  const Lines expected = TestLines(*plain);
  plain.reset();

  launcher = ScriptedLauncher();
  options.warmup = 1;
  options.jsonPath = "-";
  auto run = StartRun(options);
  EXPECT_TRUE(run->Tick());
  fake_time::Current().counter += 500'000'000'000;  // a slow first iteration: caches cold
  launcher.Finish('P');
  EXPECT_EQ(run->LiveText(), "Warm-up iteration 1 of 1  Pi(15000) 500.0 s done  Fib(46) 500.0 s");
  launcher.Finish('F');
  Play(*run, measured);
  ASSERT_EQ(run->Finish(), 0);

  EXPECT_EQ(TestLines(*run), expected);
  const TWorkloadRecord& pi = run->Record().workloads.at(TWorkload::wlPi);
  EXPECT_EQ(pi.seconds.Count(), 2u);
  EXPECT_EQ(pi.seconds.Summary().maximum, 100.0L);
  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document =
      nlohmann::json::parse(JsonReport(options, run->Record(), *run->IterationLog(), frmThreads));
  ASSERT_EQ(document["iterations"].size(), 2u);
  EXPECT_EQ(document["iterations"][0]["index"], 1);
  EXPECT_EQ(document["options"]["warmup"], 1);
  EXPECT_EQ(document["report_format"], 2);
}

TEST_F(ConsoleRunTest, AnOutlyingIterationIsWarnedOfAndListed) {
  TCliOptions options;
  options.iterations = 5;
  options.runPi = false;
  options.fibN = "46";
  auto run = StartRun(options);
  Play(*run, {{10.0, 'F'}, {10.2, 'F'}, {10.1, 'F'}, {30.0, 'F'}, {10.0, 'F'}});
  ASSERT_EQ(run->Finish(), 0);
  std::vector<TRunWarning> outliers;
  for (const TRunWarning& warning : run->Record().warnings) {
    if (warning.kind == "outlier") {
      outliers.push_back(warning);
    }
  }
  ASSERT_EQ(outliers.size(), 1u);
  EXPECT_EQ(outliers[0].message.rfind("Fib(46) in iteration 4 took 30.000 s", 0), 0u)
      << outliers[0].message;
}

TEST_F(ConsoleRunTest, PiScoresBesideAnotherFibonacciAreMarkedNotComparable) {
  const struct {
    const char* fibN;
    bool pi, fib;
    bool comparable;
  } cases[] = {
      {"46", true, true, true},
      {"1", true, true, false},
      {"1", true, false, true},  // Pi alone has a reference of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fibN) + (c.fib ? " beside Pi" : " Pi alone"));
    launcher = ScriptedLauncher();
    TCliOptions options;
    options.fibN = c.fibN;
    options.runPi = c.pi;
    options.runFib = c.fib;
    options.jsonPath = "-";  // the document is built here, not written
    ::testing::internal::CaptureStderr();
    auto run = StartRun(options);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    Play(*run, c.fib ? std::vector<test_support::TScriptStep>{{0.5, 'F'}, {100, 'P'}}
                     : std::vector<test_support::TScriptStep>{{100, 'P'}});
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_EQ(warning.find("not comparable") != std::string::npos, !c.comparable) << warning;

    plat::TScopedRegistry useHive(registry);
    const nlohmann::json document =
        nlohmann::json::parse(JsonReport(options, run->Record(), *run->IterationLog(), frmThreads));
    EXPECT_EQ(document["summary"]["pi"]["comparable"], c.comparable);
    if (c.fib) {
      EXPECT_EQ(document["combined"]["comparable"], c.comparable);
    } else {
      EXPECT_TRUE(document["combined"].is_null());
    }
  }
}
}  // namespace

namespace {

TEST(LiveDisplayTest, ShowsTheIterationEachWorkersSecondsAndDoneMarks) {
  plat::FormatSettings = {".", ","};
  const std::vector<TLiveWorker> workers = {
      {"Pi(15000)", 10.0L, false, 0.0L},
      {"Fib(46)", 10.0L, true, 0.84L},
  };
  EXPECT_EQ(TLiveDisplay::Text(2, 3, workers, 11.53L),
            "Iteration 2 of 3  Pi(15000) 1.5 s  Fib(46) 0.8 s done");
  // A narrow terminal: the line stays off the last column, so it never wraps.
  EXPECT_EQ(TLiveDisplay::Text(2, 3, workers, 11.53L, 30), "Iteration 2 of 3  Pi(15000) 1");
  EXPECT_EQ(TLiveDisplay::Text(2, 3, {}, 11.53L, 80), "Iteration 2 of 3");
}

TEST(LiveDisplayTest, ARedrawBlanksWhatTheOldLineHadBeyondTheNewOne) {
  const struct {
    const char* text;
    std::size_t previousWidth;
    const char* written;
  } cases[] = {
      {"Iteration 1 of 3", 0, "\rIteration 1 of 3"},
      {"Iteration 1 of 3", 16, "\rIteration 1 of 3"},
      {"Iteration 1 of 3", 20, "\rIteration 1 of 3    "},
      {"", 5, "\r     "},  // clearing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string written = TLiveDisplay::Overwrite(c.text, c.previousWidth);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << "no terminal escape sequences";
  }
}

}  // namespace
