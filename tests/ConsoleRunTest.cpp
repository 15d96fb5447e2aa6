// The console runner's test run, on scripted workers and fake clocks: the lines it prints are
// the window's, and its summary and JSON document hold what was measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/ConsoleRun.h"
#include "platform/system/Interrupt.h"
#include "platform/system/MainThread.h"
#include "platform/system/Registry.h"
#include "platform/system/Terminal.h"
#include "platform/window/Console.h"
#include "reports/History.h"
#include "reports/JsonReport.h"
#include "reports/SvgChart.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/FakeTopologies.h"
#include "tests/support/RunScenarios.h"
#include "tests/support/ScriptedLauncher.h"
#include "tests/support/TestFiles.h"
#include "workloads/ResultCheck.h"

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
    return StartRunOn(options, launcher);
  }

  std::unique_ptr<TConsoleRun> StartRunOn(TCliOptions options, TWorkerLauncher& workers) {
    options.quiet = true;       // keep the test's own output clean; Lines() still has every line
    options.noWarnings = true;  // the record keeps them
    auto run = std::make_unique<TConsoleRun>(options, workers, true);
    // The machine's own clock would add warnings whenever it throttles.
    run->SetClockSource([this] { return NextClockReading(); }, !clockReadings.empty());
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

  plat::TProcessorClockReading NextClockReading() {
    const plat::TProcessorClockReading reading = clockReadings.front();
    if (clockReadings.size() > 1) {
      clockReadings.erase(clockReadings.begin());
    }
    return reading;
  }

  plat::TMemoryRegistry registry = MachineRegistry();
  ScriptedLauncher launcher;
  bool started = false;
  std::vector<plat::TProcessorClockReading> clockReadings;  // none: nothing to read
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
  const std::string text =
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine());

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

TEST_F(ConsoleRunTest, TheClockIsSampledDuringTheMeasuredTestAndItsFallWarned) {
  TCliOptions options;
  options.iterations = 2;
  options.warmup = 1;
  options.jsonPath = "-";
  clockReadings = {{3900.0, 50.0}, {2600.0, 70.0}, {2500.0, std::nullopt}};
  auto run = StartRun(options);
  // The warm-up, whose time is in no figure, reads no clock either.
  EXPECT_TRUE(run->Tick());
  fake_time::Current().counter += 50'000'000'000;
  launcher.Finish('P');
  launcher.Finish('F');
  EXPECT_TRUE(run->Tick());  // starts the measured test
  Play(*run, {{100, 'F'}, {0, 'P'}, {100, 'F'}, {0, 'P'}});
  ASSERT_EQ(run->Finish(), 0);

  std::vector<std::string> clockWarnings;
  for (const TRunWarning& warning : run->Record().warnings) {
    if (warning.kind == TWarningKind::clock) {
      clockWarnings.push_back(warning.message);
    }
  }
  EXPECT_EQ(clockWarnings,
            std::vector<std::string>{
                "the clock fell from 3.9 to 2.6 GHz during iteration 1: thermal or power limits"});
  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
  EXPECT_EQ(document["clock_samples"],
            nlohmann::json::parse(R"({"available": true, "interval_seconds": 0.25, "samples": [
                {"seconds": 0.0, "iteration": 1, "mhz": 3900.0, "celsius": 50.0},
                {"seconds": 100.0, "iteration": 1, "mhz": 2600.0, "celsius": 70.0},
                {"seconds": 200.0, "iteration": 2, "mhz": 2500.0, "celsius": null}]})"));
}

TEST_F(ConsoleRunTest, AMachineWithoutClockReadingsSaysNotAvailable) {
  TCliOptions options;
  options.jsonPath = "-";
  auto run = StartRun(options);
  Play(*run, {{100, 'F'}, {0, 'P'}});
  ASSERT_EQ(run->Finish(), 0);
  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
  EXPECT_EQ(document["clock_samples"],
            nlohmann::json::parse(R"({"available": false, "note": "not available"})"));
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

// A folder of the test's own, gone afterwards.

TEST_F(ConsoleRunTest, ACompleteRunIsSavedToTheHistoryAndAFailedSaveSpoilsNothing) {
  const test_support::TScratchFolder scratch("console");
  TCliOptions options;
  options.iterations = 2;
  options.historyFolder = scratch / "history";
  auto run = StartRun(options);
  Play(*run, {{115.33, 'F'}, {0, 'P'}, {115.33, 'F'}, {0, 'P'}});
  {
    plat::TScopedRegistry useHive(registry);
    EXPECT_EQ(run->Finish(), 0);
  }
  const std::vector<THistoryRun> saved = THistory(options.historyFolder).Runs();
  ASSERT_EQ(saved.size(), 1u);
  const TLoadedReport report = ReadReport(saved[0].path);
  ASSERT_EQ(report.workloads.size(), 2u);
  EXPECT_EQ(report.workloads[1].seconds.count, 2u);
  EXPECT_DOUBLE_EQ(static_cast<double>(report.workloads[1].seconds.mean), 115.33);

  // A history that cannot be made (its folder would be inside a file) costs one line only.
  std::ofstream(scratch / "file") << "x";
  options.historyFolder = scratch / "file/history";
  run.reset();
  run = StartRun(options);
  Play(*run, {{115.33, 'F'}, {0, 'P'}, {115.33, 'F'}, {0, 'P'}});
  testing::internal::CaptureStderr();
  const int status = run->Finish();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors.rfind("tandrel-bench-cli: the run was not saved to the history in '", 0), 0u)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(ConsoleRunTest, AnInterruptedRunIsNeitherSavedNorDrawn) {
  const test_support::TScratchFolder scratch("console");
  TCliOptions options;
  options.iterations = 2;
  options.historyFolder = scratch / "history";
  options.htmlPath = scratch / "run.html";
  auto run = StartRun(options);
  EXPECT_TRUE(run->Tick());
  launcher.Finish('F');
  plat::RequestInterrupt(SIGINT);
  EXPECT_FALSE(run->Tick());
  EXPECT_EQ(run->Finish(), 130);
  EXPECT_TRUE(THistory(options.historyFolder).Runs().empty());
  EXPECT_FALSE(std::filesystem::exists(options.htmlPath));
}

TEST_F(ConsoleRunTest, TheHtmlReportShowsTheRunsLinesSummaryAndCharts) {
  const test_support::TScratchFolder scratch("console");
  TCliOptions options;
  options.iterations = 3;
  options.htmlPath = scratch / "run.html";
  auto run = StartRun(options);
  Play(*run, {{115.33, 'F'}, {0, 'P'}, {100, 'F'}, {0, 'P'}, {120, 'F'}, {0, 'P'}});
  {
    plat::TScopedRegistry useHive(registry);
    EXPECT_EQ(run->Finish(), 0);
  }
  const std::string html = test_support::ReadWholeFile(options.htmlPath);
  for (const std::string& line : TestLines(*run)) {
    EXPECT_NE(html.find(HtmlText(line) + "\n"), std::string::npos) << line;
  }
  EXPECT_NE(html.find("<dd><bdi>Test CPU</bdi></dd>"),
            std::string::npos);  // isolated: outside text
  EXPECT_NE(html.find("Fib(46): time per iteration"), std::string::npos);
  EXPECT_NE(html.find("median 115.330 s"), std::string::npos);
  EXPECT_NE(html.find("Pi(15000): spread of the times"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"num\">111.777</td>"), std::string::npos);  // Fib's mean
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
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
  ASSERT_EQ(document["iterations"].size(), 2u);
  EXPECT_EQ(document["iterations"][0]["index"], 1);
  EXPECT_EQ(document["options"]["warmup"], 1);
  EXPECT_EQ(document["report_format"], 2);
}

// The machine's facts come from files anyone with the right to change them can write
// (/etc/os-release, the host name): a control sequence there is shown, and bytes that are not
// UTF-8 no longer throw away the JSON document at the end of the whole test.
TEST_F(ConsoleRunTest, HostileOrInvalidMachineFactsAreShownAndStillWritten) {
  const char* cpu = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  const char* os = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  registry.SetValue(plat::HKEY_LOCAL_MACHINE, cpu, "ProcessorNameString",
                    plat::TRegValue::String("CPU\x1b]0;owned\x07\nForged: line"));
  registry.SetValue(plat::HKEY_LOCAL_MACHINE, os, "ProductName",
                    plat::TRegValue::String("Linux\xff\xfe\u202e"));
  TCliOptions options;
  options.runPi = false;
  options.fibN = "20";
  options.jsonPath = "-";
  auto run = StartRun(options);
  Play(*run, {{1.0, 'F'}});
  ASSERT_EQ(run->Finish(), 0);
  const Lines& lines = run->Lines();
  ASSERT_GE(lines.size(), kStartupLines);
  EXPECT_EQ(lines[0], R"(CPU Name: CPU\x1b]0;owned\x07\x0aForged: line)");
  EXPECT_EQ(lines[5], "OS Name: Linux\ufffd\ufffd\\u202e");

  TRunRecord record = run->Record();
  record.fleet.hostName = "bench\xc3(";
  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), record, *run->IterationLog(), run->Machine()));
  EXPECT_EQ(document["system"]["host_name"], "bench\ufffd(");
  EXPECT_EQ(document["system"]["os_name"], "Linux\ufffd\ufffd\u202e");
  // The JSON keeps control characters as they are, escaped.
  EXPECT_EQ(document["system"]["processor_name"], "CPU\x1b]0;owned\x07\nForged: line");
  EXPECT_EQ(document["iterations"].size(), 1u);
}

// However many iterations lie far out, the workload has one outlier warning: the count, and
// in the JSON document the few worst with their times.
TEST_F(ConsoleRunTest, OutlyingIterationsAreOneWarningWithTheWorstListed) {
  TCliOptions options;
  options.iterations = 40;
  options.runPi = false;
  options.fibN = "46";
  options.jsonPath = "-";  // the document is built here, not written
  std::vector<test_support::TScriptStep> steps;
  for (int i = 1; i <= options.iterations; ++i) {
    steps.push_back({i % 4 == 0 ? 20.0 + i : i % 2 == 0 ? 10.1 : 10.0, 'F'});
  }
  auto run = StartRun(options);
  Play(*run, steps);
  ASSERT_EQ(run->Finish(), 0);
  std::vector<TRunWarning> outliers;
  for (const TRunWarning& warning : run->Record().warnings) {
    if (warning.kind == TWarningKind::outlier) {
      outliers.push_back(warning);
    }
  }
  ASSERT_EQ(outliers.size(), 1u);
  EXPECT_EQ(outliers[0].message.rfind("Fib(46): 10 of 40 iterations were statistical outliers; "
                                      "the worst, iteration 40, took 60 s (median 10.05 s",
                                      0),
            0u)
      << outliers[0].message;

  plat::TScopedRegistry useHive(registry);
  const std::string text =
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine());
  const nlohmann::json document = nlohmann::json::parse(text);
  nlohmann::json warning;
  for (const nlohmann::json& w : document["warnings"]) {
    if (w["kind"] == "outlier") {
      ASSERT_TRUE(warning.is_null()) << document["warnings"].dump();
      warning = w;
    }
  }
  EXPECT_EQ(warning["count"], 10);
  EXPECT_EQ(warning["judged"], 40);
  ASSERT_EQ(warning["worst"].size(), kWarnedIterationsListed);
  EXPECT_EQ(warning["worst"][0]["index"], 40);
  EXPECT_EQ(warning["worst"][0]["seconds"], 60.0);
  EXPECT_EQ(warning["worst"][4]["index"], 24);
#ifdef VALIDATE_JSON
  const std::string path = ::testing::TempDir() + "outliers.json";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  const std::string check =
      std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + REPORT_SCHEMA + " " + path;
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
  std::remove(path.c_str());
#endif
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
    const nlohmann::json document = nlohmann::json::parse(
        JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
    EXPECT_EQ(document["summary"]["pi"]["comparable"], c.comparable);
    if (c.fib) {
      EXPECT_EQ(document["combined"]["comparable"], c.comparable);
    } else {
      EXPECT_TRUE(document["combined"].is_null());
    }
  }
}
// Workers that hand the form what a test gives them as their result, as a worker ordered to
// keep its result would: the only way a wrong result reaches the checks.
class ResultLauncher final : public TWorkerLauncher {
 public:
  struct Worker final : plat::TObject, TWorkerSite, TWorkerOutput {
    Worker() : TWorkerSite({}) {}
    TWorkload workload = TWorkload::wlPi;
    std::int32_t argument = 0;
    TWorkerOrders orders;
    plat::TNotifyEvent onDone;
    std::optional<std::int32_t> fib;
    std::optional<std::string> pi;
    std::optional<std::int32_t> FibValue() const override { return fib; }
    std::optional<std::string> TakePiDigits() override { return std::move(pi); }
    void RanOn(std::optional<int> pinned, int processor) {
      RecordSite(pinned, processor, processor);
    }
  };

  void LaunchPi(std::int32_t, plat::TNotifyEvent) override { ADD_FAILURE() << "launched bare"; }
  void LaunchFib(std::int32_t, plat::TNotifyEvent) override { ADD_FAILURE() << "launched bare"; }
  void Launch(TWorkload workload, std::int32_t argument, const TWorkerOrders& orders,
              plat::TNotifyEvent onDone) override {
    auto worker = std::make_unique<Worker>();
    worker->workload = workload;
    worker->argument = argument;
    worker->orders = orders;
    worker->onDone = std::move(onDone);
    launched.push_back(std::move(worker));
  }

  // Completes the oldest running worker with `fib` or `pi` as what it computed, kept only when
  // it was ordered to keep it.
  void Finish(std::optional<std::int32_t> fib, std::optional<std::string> pi = std::nullopt) {
    ASSERT_LT(finished, launched.size());
    Worker& worker = *launched[finished++];
    if (worker.orders.keepResult) {
      worker.fib = fib;
      worker.pi = std::move(pi);
    }
    plat::Application->Dispatch(worker.onDone, &worker);
  }

  // Completes the oldest running worker as one that followed its orders: pinned to the
  // processor it was ordered to, else ended wherever `unpinnedOn` says the system put it.
  void FinishOn(int unpinnedOn) {
    ASSERT_LT(finished, launched.size());
    Worker& worker = *launched[finished];
    const int where = worker.orders.processor.value_or(unpinnedOn);
    worker.RanOn(worker.orders.processor, where);
    Finish(std::nullopt);
  }

  std::vector<std::unique_ptr<Worker>> launched;
  std::size_t finished = 0;
};

// --copies N runs N workers of each workload at once, Pi first, each timed and written on its
// own line; --verify orders each to keep its result and checks it.
TEST_F(ConsoleRunTest, CopiesRunTogetherAndVerifyChecksEachResult) {
  ResultLauncher workers;
  TCliOptions options;
  options.copies = TCopies{false, 2};
  options.verify = true;
  options.jsonPath = "-";  // the document is built here, not written
  ::testing::internal::CaptureStderr();
  auto run = StartRunOn(options, workers);
  ASSERT_TRUE(started);
  ASSERT_EQ(workers.launched.size(), 4u);
  EXPECT_EQ(workers.launched[0]->workload, TWorkload::wlPi);
  EXPECT_EQ(workers.launched[1]->workload, TWorkload::wlPi);
  EXPECT_EQ(workers.launched[2]->workload, TWorkload::wlFib);
  EXPECT_TRUE(workers.launched[3]->orders.keepResult);
  EXPECT_FALSE(workers.launched[3]->orders.processor);  // --copies alone pins nothing
  const std::string pi(workloads::KnownPiText());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(run->Tick());
    fake_time::Current().counter += 100'000'000'000;
    workers.Finish(std::nullopt, pi);
  }
  workers.Finish(1836311903);
  workers.Finish(1836311903);
  EXPECT_FALSE(run->Tick());
  EXPECT_EQ(run->Finish(), kExitSuccess);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("checked 4 results: all right"), std::string::npos) << err;
  EXPECT_NE(err.find("not comparable"), std::string::npos) << err;
  const Lines lines = TestLines(*run);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Fib(46), ", 0) == 0; }),
            2);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Pi(15000), ", 0) == 0; }),
            2);

  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
  EXPECT_TRUE(document["valid"]);
  EXPECT_FALSE(document["summary"]["pi"]["comparable"]);
  EXPECT_FALSE(document["summary"]["fib"]["comparable"]);
  ASSERT_EQ(document["iterations"][0]["workers"].size(), 4u);
  EXPECT_TRUE(document["iterations"][0]["workers"][0].contains("processor"));
}

// A wrong result is named with its worker, ends the test after its iteration with status 4,
// and marks the run not valid; a right one beside it passes.
TEST_F(ConsoleRunTest, AWrongResultEndsTheTestAsAComputationError) {
  const struct {
    const char* what;
    bool pi;
    std::optional<std::int32_t> fib;
    std::string message;
  } cases[] = {
      {"Fibonacci", false, 1836311904,
       "Computation error: worker Fib(46) #2 returned 1836311904, expected 1836311903"},
      // Pi's first worker gets a digit changed: the first wrong digit and its place.
      {"Pi", true, 1836311903, "Computation error: worker Pi(15000) #1 returned "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResultLauncher workers;
    TCliOptions options;
    options.iterations = 3;
    options.runPi = c.pi;
    options.copies = TCopies{false, 2};
    options.verify = true;
    options.jsonPath = "-";
    ::testing::internal::CaptureStderr();
    auto run = StartRunOn(options, workers);
    ASSERT_TRUE(started);
    std::string wrongPi(workloads::KnownPiText());
    wrongPi[1234] = wrongPi[1234] == '7' ? '8' : '7';
    if (c.pi) {
      workers.Finish(std::nullopt, wrongPi);
      workers.Finish(std::nullopt, std::string(workloads::KnownPiText()));
    }
    workers.Finish(1836311903);
    workers.Finish(c.fib);
    EXPECT_FALSE(run->Tick());
    EXPECT_EQ(run->Finish(), kExitComputationError);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find("all right"), std::string::npos) << err;
    // The test stopped after the iteration that found it, complete.
    EXPECT_EQ(workers.launched.size(), c.pi ? 4u : 2u);
    ASSERT_TRUE(run->Record().end);
    EXPECT_TRUE(run->Record().end->complete);
    EXPECT_FALSE(run->Record().valid);

    plat::TScopedRegistry useHive(registry);
    const nlohmann::json document = nlohmann::json::parse(
        JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
    EXPECT_FALSE(document["valid"]);
    EXPECT_EQ(document["options"]["iterations"], 1);
  }
}

// Pinned workers are ordered to their processors in turn; one that did not get its processor is
// one warning for the run, and its report says it was not pinned.
TEST_F(ConsoleRunTest, WorkersAreOrderedToTheirProcessorsAndAMissedPinIsWarned) {
  ResultLauncher workers;
  TCliOptions options;
  options.runPi = false;
  options.copies = TCopies{false, 3};
  options.cpus = "0,1";
  options.jsonPath = "-";
  auto run = std::make_unique<TConsoleRun>(
      [&] {
        options.quiet = true;
        options.noWarnings = true;
        return options;
      }(),
      workers, true);
  run->SetPlacement({{3}, {0, 1, 0}}, {});
  run->SetClockSource([] { return plat::TProcessorClockReading{}; }, false);
  {
    plat::TScopedRegistry useHive(registry);
    ASSERT_TRUE(run->Start());
  }
  ASSERT_EQ(workers.launched.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(workers.launched[i]->orders.processor, std::optional<int>(i == 1 ? 1 : 0));
    EXPECT_TRUE(workers.launched[i]->orders.fullSpeed);
    EXPECT_FALSE(workers.launched[i]->orders.keepResult);
  }
  for (int i = 0; i < 3; ++i) {
    workers.Finish(std::nullopt);  // the fake workers pin nothing
  }
  EXPECT_FALSE(run->Tick());
  EXPECT_EQ(run->Finish(), kExitSuccess);
  const auto& warnings = run->Record().warnings;
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const TRunWarning& w) { return w.kind == TWarningKind::placement; }),
            1);
  plat::TScopedRegistry useHive(registry);
  const nlohmann::json document = nlohmann::json::parse(
      JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
  EXPECT_TRUE(document["iterations"][0]["workers"][2]["processor"]["pinned"].is_null());
}

// --scaling on a hybrid machine of 8 performance and 8 efficiency processors: one copy of each
// workload alone on each class first, pinned there and announced; then the copy counts, whose
// unpinned workers are counted on the class they ended on. The classes' times are in no row
// but in the iterations, numbered on; the table and the JSON carry the efficiency by class.
// On a machine of one class the sweep is the copy counts alone, as it always was.
TEST_F(ConsoleRunTest, AHybridSweepTimesEachClassAloneForTheEfficiencyByClass) {
  const struct {
    const char* what;
    plat::TProcessorTopology topology;
    std::size_t classTests;
    std::vector<int> counts;
  } machines[] = {
      {"hybrid", test_support::Hybrid16(), 2, {1, 2, 4, 8, 16}},
      {"one class", test_support::OneClass(2), 0, {1, 2}},
  };
  for (const auto& machine : machines) {
    SCOPED_TRACE(machine.what);
    ResultLauncher workers;
    TCliOptions options;
    options.scaling = true;
    options.iterations = 1;
    options.jsonPath = "-";
    options.quiet = true;
    options.noWarnings = true;
    std::string error;
    std::optional<TScalingTests> tests =
        PlanScalingTests("", std::nullopt, 2, machine.topology, error);
    ASSERT_TRUE(tests) << error;
    const std::vector<TWorkerPlan> plans = tests->plans;
    auto run = std::make_unique<TConsoleRun>(options, workers, true);
    run->SetScaling(std::move(*tests));
    run->SetPlacement({{1, 1}, {}}, machine.topology);
    run->SetClockSource([] { return plat::TProcessorClockReading{}; }, false);
    {
      plat::TScopedRegistry useHive(registry);
      ASSERT_TRUE(run->Start());
    }
    // Performance cores alone take 2 s, efficiency cores 4 s; the copy counts take 2 s up to
    // 4 copies, 2.5 s at 8 and 4 s at 16. Unpinned workers end on the processors in the order
    // the system spreads them: every performance thread first, then the efficiency cores.
    const std::vector<int> spread = machine.topology.SpreadOrder();
    std::vector<long double> seconds(machine.classTests, 0.0L);
    if (machine.classTests == 2) {
      seconds = {2.0L, 4.0L};
    }
    for (const int count : machine.counts) {
      seconds.push_back(count < 8 ? 2.0L : count == 8 ? 2.5L : 4.0L);
    }
    for (std::size_t test = 0; test < plans.size(); ++test) {
      SCOPED_TRACE(test);
      EXPECT_TRUE(run->Tick());
      const std::size_t first = workers.finished;
      ASSERT_EQ(workers.launched.size() - first,
                static_cast<std::size_t>(plans[test].copies[0] + plans[test].copies[1]));
      for (std::size_t w = first; w < workers.launched.size(); ++w) {
        const std::optional<int> processor = workers.launched[w]->orders.processor;
        if (test < machine.classTests) {
          // Pinned to a processor of the class timed: performance first.
          ASSERT_TRUE(processor);
          EXPECT_EQ(machine.topology.Find(*processor)->coreClass, test == 0 ? 1 : 0);
        } else {
          EXPECT_FALSE(processor);  // placed as the options place them: not at all
        }
      }
      fake_time::Current().counter += static_cast<std::int64_t>(seconds[test] * 1e9L);
      const int copies = plans[test].copies[0];
      for (std::size_t w = first, launched = workers.launched.size(); w < launched; ++w) {
        workers.FinishOn(spread[(w - first) % static_cast<std::size_t>(copies) % spread.size()]);
      }
    }
    EXPECT_FALSE(run->Tick());
    EXPECT_EQ(run->Finish(), kExitSuccess);

    const Lines lines = TestLines(*run);
    const auto announced = [&lines](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const std::string classLines[] = {
        "Timing one copy of each workload alone on performance cores (processors 0,2), the "
        "reference of the efficiency by class",
        "Timing one copy of each workload alone on efficiency cores (processors 8-9), the "
        "reference of the efficiency by class",
        "Timing the copy counts 1, 2, 4, 8, 16",
    };
    for (const std::string& line : classLines) {
      EXPECT_EQ(announced(line), machine.classTests > 0) << line;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Timing", 0) == 0; }),
              machine.classTests > 0 ? 3 : 0);
    if (machine.classTests > 0) {
      // Each announcement opens its test: the line after it starts the test.
      const auto at = std::find(lines.begin(), lines.end(), classLines[1]);
      ASSERT_NE(at, lines.end());
      EXPECT_EQ(*(at + 1), "**** Test Starts ****");
    }

    const std::vector<TScalingResult>& rows = run->Record().scaling;
    ASSERT_EQ(rows.size(), 2 * machine.counts.size());
    for (const TScalingResult& row : rows) {
      SCOPED_TRACE(row.row.copies);
      if (row.row.copies == 1) {
        // The 1-copy test's own time, not a class test's.
        EXPECT_DOUBLE_EQ(static_cast<double>(row.row.medianSeconds), 2.0);
      }
      EXPECT_EQ(row.row.classEfficiency.has_value(), machine.classTests > 0);
    }
    const std::string table = machine.classTests > 0
                                  ? "    16      4.000        8.00        50 %      67 %"
                                  : "     2      2.000        2.00       100 %";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), table), 2) << table;

    plat::TScopedRegistry useHive(registry);
    const nlohmann::json document = nlohmann::json::parse(
        JsonReport(run->Settings(), run->Record(), *run->IterationLog(), run->Machine()));
    const nlohmann::json& iterations = document["iterations"];
    ASSERT_EQ(iterations.size(), machine.classTests + machine.counts.size());
    for (std::size_t k = 0; k < iterations.size(); ++k) {
      EXPECT_EQ(iterations[k]["index"], k + 1);
    }
    if (machine.classTests > 0) {
      const nlohmann::json& alone = iterations[1]["workers"][0]["processor"];
      EXPECT_EQ(alone["pinned"], 8);
      EXPECT_EQ(alone["class"], "efficiency");
      EXPECT_EQ(iterations[1]["workers"][0]["seconds"], 4.0);
      // Fibonacci's 8 copies, all on performance threads at 2.5 s, of 8/2 = 4 units a second.
      const nlohmann::json& eight = document["scaling"][8];
      EXPECT_EQ(eight["workload"], "fib");
      EXPECT_EQ(eight["copies"], 8);
      EXPECT_NEAR(eight["class_efficiency"].get<double>(), (8.0 / 2.5) / 4.0, 1e-9);
    } else {
      for (const nlohmann::json& row : document["scaling"]) {
        EXPECT_FALSE(row.contains("class_efficiency"));
      }
    }
#ifdef VALIDATE_JSON
    const std::string path = ::testing::TempDir() + "scaling-classes.json";
    std::ofstream(path) << document.dump();
    const std::string check =
        std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + REPORT_SCHEMA + " " + path;
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
    std::remove(path.c_str());
#endif
  }
}

// --duration repeats iterations until the time is up, on the test's own clock.
TEST_F(ConsoleRunTest, ADurationRunsIterationsUntilTheTimeIsUp) {
  TCliOptions options;
  options.runPi = false;
  options.durationSeconds = 250.0;
  options.jsonPath = "-";
  auto run = StartRun(options);
  ASSERT_TRUE(started);
  EXPECT_EQ(run->LiveText(), "Iteration 1, 0:00:00 elapsed, 0:04:10 left  Fib(46) 0.0 s");
  // 100 s each: after the third the time is up.
  Play(*run, {{100, 'F'}, {100, 'F'}, {100, 'F'}});
  EXPECT_EQ(run->Finish(), kExitSuccess);
  EXPECT_EQ(launcher.launched.size(), 3u);
  EXPECT_EQ(run->Settings().iterations, 3);
  EXPECT_EQ(run->Record().workloads.at(TWorkload::wlFib).seconds.Count(), 3u);
  const Lines lines = TestLines(*run);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total test time: 300.00"), lines.end());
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
