// The window keeps each complete test in the run history, as the console runner does, without
// a change to its lines; a history that cannot be written costs one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/ThSort.h"
#include "cli/HistorySaving.h"
#include "platform/MainThread.h"
#include "tests/FakeTimeServices.h"
#include "tests/RunScenarios.h"
#include "tests/ScriptedLauncher.h"
#include "tests/TypicalMachine.h"
#include "tests/WindowDriver.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class WindowHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_test::CreateWindowOnTypicalMachine();
    frmThreads->workerLauncher = &launcher;
    folder_ = fs::temp_directory_path() /
              ("tandrel-window-history-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    plat::ReopenMainThreadQueue();
    fs::remove_all(folder_);
  }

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
  fs::path folder_;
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

TEST_F(WindowHistoryTest, ATestCutShortIsNotSaved) {
  const THistoryRecorder recorder(*frmThreads, THistory(Folder("history")));
  launcher = test_support::ScriptedLauncher();
  launcher.failFib = "Thread creation error: Resource temporarily unavailable";
  window->SetText("edCount", "2");
  window->Click("StartBtn");
  window->ServeEventsFor(std::chrono::milliseconds(50));  // the error box is answered
  launcher.Finish('P');
  EXPECT_TRUE(THistory(Folder("history")).Runs().empty());
  EXPECT_EQ(recorder.LastSaved(), "");
}

}  // namespace
