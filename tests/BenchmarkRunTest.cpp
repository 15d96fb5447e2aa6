// A test run in the real window: launches, completions, result lines, scores and the error
// paths. Scripted workers finish when the test says so, on fake clocks that move only when the
// test moves them, so every time and score is exact. The window is driven through its real
// controls on whichever backend the test program links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "app/ThSort.h"
#include "platform/system/MainThread.h"
#include "platform/system/Thread.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/RunScenarios.h"
#include "tests/support/ScriptedLauncher.h"
#include "tests/support/TypicalMachine.h"
#include "tests/support/WindowDriver.h"

namespace {

using gui_test::TBoxIcon;
using gui_test::TKey;
using Lines = std::vector<std::string>;
using test_support::ScriptedLauncher;

constexpr std::size_t kStartupLines = 11;  // the ten-line report and the notice
const Lines kStartLines = {"**** Test Starts ****", "Test, Score, Time(s)", "====  =====  ======="};

// Whether `line` reads as `pattern`, where each '#' stands for a number written with two
// decimals and thousands separators ("1,012.25").
bool MatchesLine(const std::string& line, const std::string& pattern) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::size_t at = 0;
  for (char expected : pattern) {
    if (expected != '#') {
      if (at >= line.size() || line[at] != expected) {
        return false;
      }
      ++at;
      continue;
    }
    if (at >= line.size() || !digit(line[at])) {
      return false;
    }
    while (at < line.size() && (digit(line[at]) || line[at] == ',')) {
      ++at;
    }
    if (at + 2 >= line.size() || line[at] != '.' || !digit(line[at + 1]) || !digit(line[at + 2])) {
      return false;
    }
    at += 3;
  }
  return at == line.size();
}

class BenchmarkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_test::CreateWindowOnTypicalMachine();
    frmThreads->workerLauncher = &launcher;
  }

  void SetText(const char* edit, const std::string& text) { window->SetText(edit, text); }
  void Tick(const char* box, bool ticked) { window->SetChecked(box, ticked); }
  void Press() { window->Click("StartBtn"); }
  bool RunEnabled() { return window->Enabled("StartBtn"); }
  static void AdvanceSeconds(double seconds) {
    fake_time::Current().counter += static_cast<std::int64_t>(seconds * 1e9 + 0.5);
  }

  // What the test run wrote below the start-up report.
  Lines TestLines() {
    Lines lines = window->ResultLines();
    lines.erase(lines.begin(), lines.begin() + std::min(kStartupLines, lines.size()));
    return lines;
  }

  static Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  ScriptedLauncher launcher;
  std::unique_ptr<gui_test::TWindowDriver> window = gui_test::MakeWindowDriver();
  // Last, so that it is the first to go: the queue is open again before the window goes.
  fake_time::TFreshFakes fakes;
};

// The scripts the console runner's tests play too: the same lines in both programs.
class ScriptedRunTest : public BenchmarkRunTest,
                        public ::testing::WithParamInterface<test_support::TRunScenario> {};

// And hands out its records: the settings once, at the start, and each completion with the
// iteration it belongs to, as every report of the test reads them.
TEST_P(ScriptedRunTest, WritesItsLinesAndHandsOutItsRecords) {
  const test_support::TRunScenario& scenario = GetParam();
  std::vector<TTestSettings> started;
  std::vector<TWorkerResult> results;
  frmThreads->OnTestStart = [&started](const TTestSettings& s) { started.push_back(s); };
  frmThreads->OnWorkerResult = [&results](const TWorkerResult& r) { results.push_back(r); };
  SetText("edCount", std::to_string(scenario.iterations));
  SetText("edN", scenario.fibN);
  Tick("chkboxSort", scenario.pi);
  Tick("chkboxFib", scenario.fib);
  Press();
  for (const test_support::TScriptStep& step : scenario.steps) {
    AdvanceSeconds(step.advanceSeconds);
    launcher.Finish(step.finish);
  }
  EXPECT_EQ(TestLines(), scenario.lines);
  EXPECT_TRUE(RunEnabled());

  const TTestSettings expected{scenario.iterations, std::stoi(scenario.fibN), scenario.pi,
                               scenario.fib};
  EXPECT_EQ(started, std::vector<TTestSettings>{expected});
  ASSERT_EQ(results.size(), scenario.steps.size());
  const std::size_t workers = (scenario.pi ? 1u : 0u) + (scenario.fib ? 1u : 0u);
  for (std::size_t k = 0; k < results.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(results[k].iteration, static_cast<int>(k / workers) + 1);
    EXPECT_EQ(results[k].workload,
              scenario.steps[k].finish == 'P' ? TWorkload::wlPi : TWorkload::wlFib);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScriptedRunTest,
                         ::testing::ValuesIn(test_support::RunScenarios()),
                         test_support::ScenarioCaseName());

TEST_F(BenchmarkRunTest, PiAloneIsScoredAgainstItsSoloReference) {
  Tick("chkboxFib", false);
  Press();
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0].kind, 'P');
  EXPECT_EQ(launcher.launched[0].argument, 15000);
  EXPECT_FALSE(RunEnabled());

  AdvanceSeconds(58.76);
  launcher.Finish('P');
  EXPECT_EQ(TestLines(),
            Concat(kStartLines, {"Pi(15000), 1,012.25, 58.76", "**** Test Ends ****", ""}));
  EXPECT_TRUE(RunEnabled());
  EXPECT_TRUE(window->Boxes().empty());
}

TEST_F(BenchmarkRunTest, BothWorkersOneIterationWriteCompletionOrderAndTheCombinedScore) {
  Press();
  ASSERT_EQ(launcher.launched.size(), 2u);
  EXPECT_EQ(launcher.launched[0].kind, 'P');  // Pi is always launched first
  EXPECT_EQ(launcher.launched[1].kind, 'F');
  EXPECT_EQ(launcher.launched[1].argument, 46);

  AdvanceSeconds(100);
  launcher.Finish('F');
  EXPECT_FALSE(RunEnabled());
  launcher.Finish('P');
  EXPECT_EQ(TestLines(),
            Concat(kStartLines, {"Fib(46), 1,117.20, 100.00", "Pi(15000), 1,153.30, 100.00",
                                 "2xThreads, 1,153.30, 100.00", "**** Test Ends ****", ""}));
  EXPECT_TRUE(RunEnabled());
}

// The kind of worker that finishes each iteration last, and the total line its handler writes.
struct LastFinisher {
  char lastKind;
  const char* totalLine;
  const char* name;

  friend void PrintTo(const LastFinisher& c, std::ostream* out) { *out << c.name; }
};

class SeveralIterationsTest : public BenchmarkRunTest,
                              public ::testing::WithParamInterface<LastFinisher> {};

TEST_P(SeveralIterationsTest, EndWithTheMeanAndTheFinishingHandlersTotalLine) {
  const auto [lastKind, totalLine, name] = GetParam();
  SetText("edCount", "2");
  Press();
  const char firstKind = lastKind == 'P' ? 'F' : 'P';
  for (int iteration = 0; iteration < 2; ++iteration) {
    AdvanceSeconds(115.33);
    launcher.Finish(firstKind);
    launcher.Finish(lastKind);
  }
  const Lines iterationLines =
      lastKind == 'P' ? Lines{"Fib(46), 968.70, 115.33", "Pi(15000), 1,000.00, 115.33"}
                      : Lines{"Pi(15000), 1,000.00, 115.33", "Fib(46), 968.70, 115.33"};
  Lines expected = Concat(Concat(kStartLines, iterationLines), iterationLines);
  expected =
      Concat(expected, {"2xThreads, 1,000.00, 115.33", totalLine, "**** Test Ends ****", ""});
  EXPECT_EQ(TestLines(), expected);
  EXPECT_EQ(launcher.launched.size(), 4u);
  EXPECT_TRUE(RunEnabled());
}

INSTANTIATE_TEST_SUITE_P(LastFinisher, SeveralIterationsTest,
                         ::testing::Values(LastFinisher{.lastKind = 'P',
                                                        .totalLine = "Total test time: 230.66 s",
                                                        .name = "PiLast"},
                                           LastFinisher{.lastKind = 'F',
                                                        .totalLine = "Total test time: 230.66",
                                                        .name = "FibonacciLast"}),
                         [](const ::testing::TestParamInfo<LastFinisher>& info) {
                           return std::string(info.param.name);
                         });

// A Fibonacci argument as typed, the n it runs and the line it writes.
struct UnscoredN {
  const char* typed;
  std::int32_t runs;
  const char* line;
  const char* name;

  friend void PrintTo(const UnscoredN& c, std::ostream* out) { *out << c.name; }
};

class UnscoredFibonacciTest : public BenchmarkRunTest,
                              public ::testing::WithParamInterface<UnscoredN> {};

TEST_P(UnscoredFibonacciTest, ArgumentsWriteTheThreadTimeOnly) {
  const UnscoredN& c = GetParam();
  std::optional<TTestSettings> started;
  frmThreads->OnTestStart = [&started](const TTestSettings& s) { started = s; };
  SetText("edN", c.typed);
  Press();
  ASSERT_EQ(launcher.launched.size(), 2u);
  EXPECT_EQ(launcher.launched[1].argument, c.runs);
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(started->fibN, c.runs);  // the reports get the n that ran, not the text
  AdvanceSeconds(1.2345);
  launcher.Finish('F');
  launcher.Finish('P');
  const Lines lines = TestLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], c.line);
  EXPECT_EQ(lines[4], "Pi(15000), 93,422.44, 1.23");  // still scored beside Fibonacci
  EXPECT_EQ(window->Text("edN"), c.typed);            // left as typed
}

INSTANTIATE_TEST_SUITE_P(TypedN, UnscoredFibonacciTest,
                         ::testing::Values(UnscoredN{.typed = "45",
                                                     .runs = 45,
                                                     .line = "Fib(45) thread time (s), 1.23 s",
                                                     .name = "FortyFive"},
                                           UnscoredN{.typed = "0",
                                                     .runs = 1,
                                                     .line = "Fib(1) thread time (s), 1.23 s",
                                                     .name = "Zero"},
                                           UnscoredN{.typed = "  -5",
                                                     .runs = 1,
                                                     .line = "Fib(1) thread time (s), 1.23 s",
                                                     .name = "NegativeAfterSpaces"},
                                           // hexadecimal 46 is still the scored n
                                           UnscoredN{.typed = "$2E",
                                                     .runs = 46,
                                                     .line = "Fib(46), 90,498.18, 1.23",
                                                     .name = "HexadecimalFortySix"}),
                         [](const ::testing::TestParamInfo<UnscoredN>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BenchmarkRunTest, ChangesDuringATestOnlyTakeEffectWhereTheyShould) {
  SetText("edCount", "2");
  Press();
  // A new n applies from the next launch; the count and the ticks were read at the start.
  SetText("edN", "40");
  SetText("edCount", "5");
  Tick("chkboxSort", false);
  AdvanceSeconds(100);
  launcher.Finish('P');
  launcher.Finish('F');
  ASSERT_EQ(launcher.launched.size(), 4u);
  EXPECT_EQ(launcher.launched[2].kind, 'P');
  EXPECT_EQ(launcher.launched[3].argument, 40);

  AdvanceSeconds(100);
  launcher.Finish('P');
  launcher.Finish('F');
  const Lines lines = TestLines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[4], "Fib(46), 1,117.20, 100.00");
  EXPECT_EQ(lines[6], "Fib(40) thread time (s), 100.00 s");
  EXPECT_EQ(lines[7], "2xThreads, 1,153.30, 100.00");
  EXPECT_EQ(lines[8], "Total test time: 200.00");
  EXPECT_EQ(launcher.Running(), 0u);
  EXPECT_TRUE(RunEnabled());
}

TEST_F(BenchmarkRunTest, RunThreadsCannotStartASecondTestWhileOneRuns) {
  Press();
  window->PressKey("edCount", TKey::Enter);
  window->Click("StartBtn");
  EXPECT_EQ(launcher.launched.size(), 2u);
  EXPECT_EQ(TestLines(), kStartLines);
}

// Settings the window refuses: a box says why, and nothing starts. Each case in a fresh window,
// so that no case leans on what an earlier one left in the controls.
struct RefusedSettings {
  const char* count;
  bool pi;
  bool fib;
  const char* message;
  TBoxIcon icon;
  const char* name;

  friend void PrintTo(const RefusedSettings& c, std::ostream* out) { *out << c.name; }
};

class RefusedSettingsTest : public BenchmarkRunTest,
                            public ::testing::WithParamInterface<RefusedSettings> {};

TEST_P(RefusedSettingsTest, StartNoTest) {
  const RefusedSettings& c = GetParam();
  SetText("edCount", c.count);
  Tick("chkboxSort", c.pi);
  Tick("chkboxFib", c.fib);
  Press();
  ASSERT_EQ(window->Boxes().size(), 1u);
  EXPECT_EQ(window->Boxes().back().text, c.message);
  EXPECT_EQ(window->Boxes().back().icon, c.icon);
  EXPECT_EQ(window->Boxes().back().title, "MIRELT Tandrel Threads Benchmark");
  EXPECT_TRUE(TestLines().empty());
  EXPECT_TRUE(launcher.launched.empty());
  EXPECT_TRUE(RunEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettingsTest,
    ::testing::Values(RefusedSettings{"abc", true, true, "'abc' is not a valid integer value.",
                                      TBoxIcon::Error, "CountNotANumber"},
                      RefusedSettings{"1 ", true, true, "'1 ' is not a valid integer value.",
                                      TBoxIcon::Error, "CountWithASpace"},
                      RefusedSettings{"0", true, true,
                                      "The number of iterations must be at least 1.",
                                      TBoxIcon::None, "NoIterations"},
                      RefusedSettings{"-3", true, false,
                                      "The number of iterations must be at least 1.",
                                      TBoxIcon::None, "NegativeIterations"},
                      RefusedSettings{"2", false, false, "You need to select at least one thread.",
                                      TBoxIcon::None, "NoWorkload"},
                      RefusedSettings{"0", false, false, "You need to select at least one thread.",
                                      TBoxIcon::None, "NoWorkloadBeforeNoIterations"},
                      RefusedSettings{"-1", false, false, "You need to select at least one thread.",
                                      TBoxIcon::None, "NoWorkloadBeforeNegativeIterations"},
                      RefusedSettings{"1073741824", true, true,
                                      "The number of iterations must be at most 1073741823.",
                                      TBoxIcon::None, "MoreCompletionsThanTheCountHolds"}),
    [](const ::testing::TestParamInfo<RefusedSettings>& info) { return info.param.name; });

TEST_F(BenchmarkRunTest, OneWorkloadFitsTheMostIterationsBothWouldOverflow) {
  SetText("edCount", "1073741824");
  Tick("chkboxSort", true);
  Tick("chkboxFib", false);
  Press();
  EXPECT_EQ(launcher.launched.size(), 1u);
}

// An n the window cannot use stops the test before any worker starts, the Pi worker included,
// after the start lines.
struct UnusableFirstN {
  const char* typed;
  const char* message;
  const char* name;

  friend void PrintTo(const UnusableFirstN& c, std::ostream* out) { *out << c.name; }
};

class UnusableFirstNTest : public BenchmarkRunTest,
                           public ::testing::WithParamInterface<UnusableFirstN> {};

TEST_P(UnusableFirstNTest, StopsBeforeAnyLaunchAndLeavesRunEnabled) {
  const UnusableFirstN& c = GetParam();
  SetText("edN", c.typed);
  Press();
  ASSERT_EQ(window->Boxes().size(), 1u);
  EXPECT_EQ(window->Boxes().back().text, c.message);
  EXPECT_EQ(window->Boxes().back().icon, TBoxIcon::Error);
  EXPECT_TRUE(launcher.launched.empty());  // not even the Pi worker
  EXPECT_TRUE(RunEnabled());
  EXPECT_EQ(TestLines(), kStartLines);
}

INSTANTIATE_TEST_SUITE_P(
    TypedN, UnusableFirstNTest,
    ::testing::Values(UnusableFirstN{"", "'' is not a valid integer value.", "Empty"},
                      UnusableFirstN{"4x", "'4x' is not a valid integer value.", "NotANumber"},
                      UnusableFirstN{"100001", "The Fibonacci argument n must be at most 100000.",
                                     "AboveTheBound"}),
    [](const ::testing::TestParamInfo<UnusableFirstN>& info) { return info.param.name; });

TEST_F(BenchmarkRunTest, TheFibonacciBoundDoesNotApplyWhenThatWorkerIsNotTicked) {
  SetText("edN", "100001");
  Tick("chkboxFib", false);
  Press();
  EXPECT_EQ(launcher.launched.size(), 1u);
}

TEST_F(BenchmarkRunTest, AnUnusableNAtALaterIterationEndsTheTestCleanly) {
  Tick("chkboxFib", false);
  SetText("edCount", "3");
  Press();
  SetText("edN", "forty");
  AdvanceSeconds(58.76);
  launcher.Finish('P');

  ASSERT_EQ(window->Boxes().size(), 1u);
  EXPECT_EQ(window->Boxes()[0].text, "'forty' is not a valid integer value.");
  EXPECT_EQ(TestLines(),
            Concat(kStartLines, {"Pi(15000), 1,012.25, 58.76", "**** Test Ends ****", ""}));
  EXPECT_EQ(launcher.launched.size(), 1u);
  EXPECT_TRUE(RunEnabled());
  EXPECT_GT(frmThreads->stopWatch->elapsedTime(), 0.0L);  // stopped at the end

  // A new test starts from scratch.
  SetText("edN", "46");
  SetText("edCount", "1");
  Press();
  EXPECT_EQ(launcher.launched.size(), 2u);
}

TEST_F(BenchmarkRunTest, AWorkerThatCannotBeCreatedEndsTheTestOnceTheOthersAreWritten) {
  const char* const failure = "Thread creation error: Resource temporarily unavailable";
  launcher.failFib = failure;
  SetText("edCount", "2");
  Press();
  ASSERT_EQ(window->Boxes().size(), 1u);
  EXPECT_EQ(window->Boxes()[0].text, std::string(failure) + ".");
  EXPECT_FALSE(RunEnabled());  // the Pi worker still runs

  AdvanceSeconds(100);
  launcher.Finish('P');
  EXPECT_EQ(TestLines(),
            Concat(kStartLines, {"Pi(15000), 1,153.30, 100.00", "**** Test Ends ****", ""}));
  EXPECT_EQ(launcher.launched.size(), 1u);
  EXPECT_TRUE(RunEnabled());

  // When the first worker cannot start, nothing runs and the test ends at once.
  launcher.failFib.clear();
  launcher.failPi = failure;
  Press();
  EXPECT_EQ(window->Boxes().size(), 2u);
  EXPECT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(TestLines().size(), 11u);
  EXPECT_EQ(TestLines().back(), "");
  EXPECT_TRUE(RunEnabled());
}

// The real workers on real threads and the real clock: the only test here that takes time.
TEST_F(BenchmarkRunTest, RealWorkersRunATestToTheEnd) {
  frmThreads->workerLauncher = &ThreadLauncher();
  fake_time::Current().realTime = true;
  std::vector<TWorkerResult> results;
  frmThreads->OnWorkerResult = [&results](const TWorkerResult& r) { results.push_back(r); };
  SetText("edN", "27");
  Press();
  EXPECT_FALSE(RunEnabled());
  EXPECT_TRUE(window->ServeEventsUntil([this] { return RunEnabled(); }, std::chrono::minutes(2)));

  const Lines lines = TestLines();
  ASSERT_EQ(lines.size(), 8u);
  const std::string piLine = "Pi(15000), #, #";
  const std::string fibLine = "Fib(27) thread time (s), # s";
  // The short Fibonacci run normally ends first, but either order is valid.
  const bool fibFirst = MatchesLine(lines[3], fibLine);
  EXPECT_TRUE(MatchesLine(lines[fibFirst ? 3 : 4], fibLine)) << lines[fibFirst ? 3 : 4];
  EXPECT_TRUE(MatchesLine(lines[fibFirst ? 4 : 3], piLine)) << lines[fibFirst ? 4 : 3];
  EXPECT_TRUE(MatchesLine(lines[5], "2xThreads, #, #")) << lines[5];
  EXPECT_EQ(lines[6], "**** Test Ends ****");
  EXPECT_TRUE(window->Boxes().empty());

  // Each worker measured its own thread's processor time, inside its timed interval. Windows
  // counts thread time in clock ticks of 15.6 ms: a Fib(27) of a millisecond may read 0 there,
  // and either reading may stand up to one tick above the wall time.
  constexpr long double kThreadClockTick = 0.016L;
  ASSERT_EQ(results.size(), 2u);
  for (const TWorkerResult& r : results) {
    SCOPED_TRACE(r.workload == TWorkload::wlPi ? "Pi" : "Fib");
    ASSERT_TRUE(r.cpuSeconds.has_value());
    EXPECT_GE(*r.cpuSeconds, 0.0L);
    EXPECT_LE(*r.cpuSeconds, r.seconds + kThreadClockTick);
    if (r.workload == TWorkload::wlPi) {
      EXPECT_GT(*r.cpuSeconds, 0.0L);  // Pi(15000) computes for seconds
    }
  }
}

TEST_F(BenchmarkRunTest, ClosingTheWindowMidTestStopsTheWorkersQuicklyAndWritesNothing) {
  frmThreads->workerLauncher = &ThreadLauncher();
  fake_time::Current().realTime = true;
  window->Show();
  Press();
  window->ServeEventsFor(std::chrono::milliseconds(50));  // both workers are computing now

  const auto closing = std::chrono::steady_clock::now();
  window->Close();
  EXPECT_TRUE(plat::TThread::TerminateAll(std::chrono::milliseconds(500)));
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(500));

  window->ServeEventsFor(std::chrono::milliseconds(20));  // a completion still queued would run
  EXPECT_EQ(TestLines(), kStartLines);
  EXPECT_TRUE(window->Boxes().empty());
}

}  // namespace
