// The window keeps each complete test in the run history, as the console runner does, without
// a change to its lines; a history that cannot be written costs one line on standard error.
// The processors' clock is read on the main thread while a test runs and kept in its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "app/ThSort.h"
#include "app/WindowHistory.h"
#include "platform/system/MainThread.h"
#include "reports/ReportReader.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/RunScenarios.h"
#include "tests/support/ScriptedLauncher.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TypicalMachine.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Json = nlohmann::json;

// A clock that gives its readings in turn, then the last one again, counting the reads.
struct FakeClock {
  std::deque<double> mhz;
  int reads = 0;

  TClockSampler::TSource Source() {
    return [this] {
      ++reads;
      const double value = mhz.front();
      if (mhz.size() > 1) {
        mhz.pop_front();
      }
      return plat::TProcessorClockReading{value, 40.0 + reads};
    };
  }
};

Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in);
}

// A clock sample as a saved report holds it, its time to the microsecond: compared whole, so
// that a failure shows every field of every sample.
struct TSavedSample {
  long long microseconds;
  int iteration;
  double mhz;
  double celsius;
  bool operator==(const TSavedSample&) const = default;
};

void PrintTo(const TSavedSample& s, std::ostream* os) {
  *os << "{" << s.microseconds << " us, iteration " << s.iteration << ", " << s.mhz << " MHz, "
      << s.celsius << " C}";
}

std::vector<TSavedSample> SavedSamples(const Json& samples) {
  std::vector<TSavedSample> saved;
  for (const Json& sample : samples) {
    saved.push_back({std::llround(sample.at("seconds").get<double>() * 1e6),
                     sample.at("iteration").get<int>(), sample.at("mhz").get<double>(),
                     sample.at("celsius").get<double>()});
  }
  return saved;
}

class WindowHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_test::CreateWindowOnTypicalMachine();
    frmThreads->workerLauncher = &launcher;
  }
  void TearDown() override { plat::ReopenMainThreadQueue(); }

  // Plays `scenario` through the window's controls; the lines it wrote below the report.
  Lines Play(const test_support::TRunScenario& scenario) {
    const std::size_t before = window->ResultLines().size();
    launcher = test_support::ScriptedLauncher();
    window->SetText("edCount", std::to_string(scenario.iterations));
    window->SetText("edN", scenario.fibN);
    window->SetChecked("chkboxSort", scenario.pi);
    window->SetChecked("chkboxFib", scenario.fib);
    window->Click("StartBtn");
    for (const test_support::TScriptStep& step : scenario.steps) {
      fake_time::Current().counter += static_cast<std::int64_t>(step.advanceSeconds * 1e9 + 0.5);
      launcher.Finish(step.finish);
    }
    const Lines all = window->ResultLines();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  std::string Folder(const std::string& name) const { return (folder_ / name).string(); }

  test_support::ScriptedLauncher launcher;
  std::unique_ptr<gui_test::TWindowDriver> window = gui_test::MakeWindowDriver();
  const test_support::TScratchFolder scratch_{"window-history"};
  const fs::path& folder_ = scratch_.Path();
};

TEST_F(WindowHistoryTest, EveryCompleteTestIsSavedAndTheLinesStayTheSame) {
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  const THistoryRecorder recorder(*frmThreads, THistory(Folder("history")), errors);
  std::size_t saved = 0;
  for (const test_support::TRunScenario& scenario : test_support::RunScenarios()) {
    SCOPED_TRACE(scenario.name);
    EXPECT_EQ(Play(scenario), scenario.lines);
    const std::vector<THistoryRun> runs = THistory(Folder("history")).Runs();
    ASSERT_EQ(runs.size(), ++saved);
    const TLoadedReport report = ReadReport(runs.back().path);
    EXPECT_EQ(report.workloads.size(), (scenario.pi ? 1u : 0u) + (scenario.fib ? 1u : 0u));
    for (const TReportWorkload& workload : report.workloads) {
      EXPECT_EQ(workload.seconds.count, static_cast<std::size_t>(scenario.iterations));
    }
    // The settings the form started the test with, and each iteration's workers under its
    // own number, as the form counted them.
    const Json saved = ReadJson(runs.back().path);
    EXPECT_EQ(saved.at("options").at("iterations"), scenario.iterations);
    EXPECT_EQ(saved.at("options").at("fib_n"), std::stoi(scenario.fibN));
    EXPECT_EQ(saved.at("options").at("warmup"), 0);
    const Json& iterations = saved.at("iterations");
    ASSERT_EQ(iterations.size(), static_cast<std::size_t>(scenario.iterations));
    for (std::size_t k = 0; k < iterations.size(); ++k) {
      EXPECT_EQ(iterations[k].at("index"), k + 1);
      EXPECT_EQ(iterations[k].at("workers").size(), report.workloads.size());
    }
    EXPECT_EQ(recorder.LastSaved(), runs.back().path);
  }
  EXPECT_EQ(std::ftell(errors), 0);  // nothing to say
  std::fclose(errors);
}

TEST_F(WindowHistoryTest, AHistoryThatCannotBeWrittenCostsOneLineAndNothingElse) {
  std::ofstream(Folder("a-file")) << "x";
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  const THistoryRecorder recorder(*frmThreads, THistory(Folder("a-file/history")), errors);
  const test_support::TRunScenario& scenario = test_support::RunScenarios().front();
  EXPECT_EQ(Play(scenario), scenario.lines);
  EXPECT_TRUE(window->Enabled("StartBtn"));
  std::rewind(errors);
  char text[512] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, errors);
  std::fclose(errors);
  const std::string said(text, got);
  EXPECT_EQ(said.rfind("tandrel-threads: the test was not saved to the history in '", 0), 0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(recorder.LastSaved(), "");
}

// The timer ticks every millisecond, and the test's clock moves only when the script says: a
// reading happens once the test's time has crossed the reading interval, so the test waits for
// each reading it expects, within a deadline, and for none where the clock stood still.
TEST_F(WindowHistoryTest, TheClockIsReadWhileATestRunsAndKeptInItsReport) {
  THistoryRecorder recorder(*frmThreads, THistory(Folder("history")));
  FakeClock clock{{3900, 2600, 3800}};
  recorder.SetClockSource(clock.Source(), true, 1);
  const test_support::TRunScenario& scenario = test_support::RunScenarios()[2];
  ASSERT_STREQ(scenario.name, "both, two iterations, Pi last");
  const std::size_t before = window->ResultLines().size();
  launcher = test_support::ScriptedLauncher();
  window->SetText("edCount", std::to_string(scenario.iterations));
  window->SetChecked("chkboxSort", scenario.pi);
  window->SetChecked("chkboxFib", scenario.fib);
  EXPECT_FALSE(recorder.SamplingClock());
  window->Click("StartBtn");
  EXPECT_TRUE(recorder.SamplingClock());
  EXPECT_EQ(clock.reads, 1);  // at the start, before any tick
  for (const test_support::TScriptStep& step : scenario.steps) {
    const int reads = clock.reads;
    fake_time::Current().counter += static_cast<std::int64_t>(step.advanceSeconds * 1e9 + 0.5);
    if (step.advanceSeconds > 0) {
      ASSERT_TRUE(
          window->ServeEventsUntil([&] { return clock.reads > reads; }, std::chrono::seconds(10)));
    } else {
      window->ServeEventsFor(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(clock.reads, reads + (step.advanceSeconds > 0 ? 1 : 0));
    launcher.Finish(step.finish);
  }
  EXPECT_FALSE(recorder.SamplingClock());
  const int readsAtEnd = clock.reads;
  fake_time::Current().counter += 10'000'000'000;  // the clock moves on, the timer is stopped
  window->ServeEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(clock.reads, readsAtEnd);

  // The window's lines are those of a window without the history.
  const Lines all = window->ResultLines();
  EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), scenario.lines);

  const std::vector<THistoryRun> runs = THistory(Folder("history")).Runs();
  ASSERT_EQ(runs.size(), 1u);
  const Json report = ReadJson(runs.back().path);
  const Json& samples = report.at("clock_samples");
  EXPECT_EQ(samples.at("available"), true);
  EXPECT_EQ(samples.at("interval_seconds"), 0.25);
  EXPECT_EQ(SavedSamples(samples.at("samples")),
            (std::vector<TSavedSample>{
                {0, 1, 3900, 41}, {115'330'000, 1, 2600, 42}, {230'660'000, 2, 3800, 43}}));
  // The fall is in the report as the console runner's, and nowhere in the window.
  ASSERT_EQ(report.at("warnings").size(), 1u);
  EXPECT_EQ(report.at("warnings")[0].at("kind"), "clock");
  EXPECT_EQ(report.at("warnings")[0].at("message"),
            "the clock fell from 3.9 to 2.6 GHz during iteration 1: thermal or power limits");

  // The next test starts its own series.
  const int readsBefore = clock.reads;
  EXPECT_EQ(Play(test_support::RunScenarios().front()), test_support::RunScenarios().front().lines);
  EXPECT_FALSE(recorder.SamplingClock());
  EXPECT_GT(clock.reads, readsBefore);
  const Json next = ReadJson(THistory(Folder("history")).Runs().back().path);
  EXPECT_GE(next.at("clock_samples").at("samples").size(), 1u);
  EXPECT_EQ(next.at("clock_samples").at("samples")[0].at("seconds"), 0.0);
  EXPECT_TRUE(next.at("warnings").empty());
}

// A system with nothing to read (many virtual machines) is never read and says so, as the
// console runner's report does.
TEST_F(WindowHistoryTest, AClockThatCannotBeReadIsNotAvailableInTheReport) {
  THistoryRecorder recorder(*frmThreads, THistory(Folder("history")));
  FakeClock clock{{3000}};
  recorder.SetClockSource(clock.Source(), false, 1);
  const test_support::TRunScenario& scenario = test_support::RunScenarios().front();
  EXPECT_EQ(Play(scenario), scenario.lines);
  window->ServeEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.reads, 0);
  EXPECT_FALSE(recorder.SamplingClock());
  const std::vector<THistoryRun> runs = THistory(Folder("history")).Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(ReadJson(runs.back().path).at("clock_samples"),
            (Json{{"available", false}, {"note", "not available"}}));
}

TEST_F(WindowHistoryTest, ATestCutShortIsNotSaved) {
  THistoryRecorder recorder(*frmThreads, THistory(Folder("history")));
  FakeClock clock{{3000}};
  recorder.SetClockSource(clock.Source(), true, 1);
  launcher = test_support::ScriptedLauncher();
  launcher.failFib = "Thread creation error: Resource temporarily unavailable";
  window->SetText("edCount", "2");
  window->Click("StartBtn");
  window->ServeEventsFor(std::chrono::milliseconds(50));  // the error box is answered
  launcher.Finish('P');
  EXPECT_TRUE(THistory(Folder("history")).Runs().empty());
  EXPECT_EQ(recorder.LastSaved(), "");
  EXPECT_FALSE(recorder.SamplingClock());
}

// A test stopped by a launch that failed after its start was told stops the clock's timer too.
TEST_F(WindowHistoryTest, TheClockStopsWithATestThatFailsLater) {
  THistoryRecorder recorder(*frmThreads, THistory(Folder("history")));
  FakeClock clock{{3000}};
  recorder.SetClockSource(clock.Source(), true, 1);
  launcher = test_support::ScriptedLauncher();
  window->SetText("edCount", "2");
  window->SetChecked("chkboxSort", true);
  window->SetChecked("chkboxFib", false);
  window->Click("StartBtn");
  EXPECT_TRUE(recorder.SamplingClock());
  launcher.failPi = "Thread creation error: Resource temporarily unavailable";
  fake_time::Current().counter += 1'000'000'000;
  launcher.Finish('P');                                   // the second iteration cannot launch
  window->ServeEventsFor(std::chrono::milliseconds(50));  // the error box is answered
  EXPECT_FALSE(recorder.SamplingClock());
  const int reads = clock.reads;
  fake_time::Current().counter += 1'000'000'000;
  window->ServeEventsFor(std::chrono::milliseconds(30));
  EXPECT_EQ(clock.reads, reads);
  EXPECT_TRUE(THistory(Folder("history")).Runs().empty());
}

}  // namespace
