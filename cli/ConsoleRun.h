// One test of the console runner: the window's own form, run through the window layer's
// console backend, so that every line it prints is the line the window would hold.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "app/WorkerLauncher.h"
#include "cli/CliOptions.h"
#include "cli/LiveDisplay.h"
#include "cli/PlacementOptions.h"
#include "cli/ScalingSweep.h"
#include "reports/ClockSampler.h"
#include "reports/HtmlReport.h"
#include "reports/MachineFacts.h"
#include "reports/ReportReader.h"
#include "reports/RunRecord.h"
#include "reports/RunRecorder.h"
#include "reports/RunWarnings.h"

class TIterationLog;
class TRunReports;

class TConsoleRun {
 public:
  // `launcher` starts the workers: the program's threads unless a test supplies others.
  // `keepLines`: keep every line written to standard output for Lines() (tests).
  explicit TConsoleRun(TCliOptions options, TWorkerLauncher& launcher = ThreadLauncher(),
                       bool keepLines = false);
  ~TConsoleRun();
  TConsoleRun(const TConsoleRun&) = delete;
  TConsoleRun& operator=(const TConsoleRun&) = delete;

  // Writes the system report, fills in the settings and presses "Run Threads". False when no
  // test started: an error report says why, or an interrupt came while the clock was
  // measured at start-up.
  bool Start();

  // One turn of the message loop: handles an interruption, redraws the live display. True
  // while the test runs.
  bool Tick();

  // After the test: the summary, the JSON document; returns the exit status.
  int Finish();

  const TRunRecord& Record() const { return records_.Record(); }
  // The measured test's settings: as the options ask for them until the form hands out those
  // it started the test with.
  const TTestSettings& Settings() const { return records_.Settings(); }
  // The processor and system as the reports show them, read once the clock was measured.
  const TMachineFacts& Machine() const { return machine_; }
  TIterationLog* IterationLog() { return records_.Log(); }
  // Every line written to standard output, in order (also when --quiet kept them back), when
  // the run keeps them.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The live display's line as it would be drawn now.
  std::string LiveText() const;

  // Before Start: compare the times with this earlier report at the end.
  void SetBaseline(TLoadedReport baseline);

  // Before Start: the workers as the placement options spread them over `topology` (the
  // default: one of each workload, or --copies N of each, none pinned), and the processors'
  // classes and cores for the reports.
  void SetPlacement(TWorkerPlan plan, plat::TProcessorTopology topology);

  // Before Start (--scaling): the tests of `tests` run one after the other with their plans'
  // workers, recorded as one run with a table per workload: first each class of core timed
  // with one copy alone (hybrid machines), each announced with a line, then the copy counts.
  void SetScaling(TScalingTests tests);

  // The results --verify checked so far.
  int Checked() const { return checked_; }

  // Before Start: read the processors' clock from `source` instead of the system (tests).
  void SetClockSource(TClockSampler::TSource source, bool available) {
    records_.FollowClock(std::move(source), available);
    clockSet_ = true;
  }

 private:
  class RecordingLauncher;

  void Out(const std::string& line);
  void Warn(const TRunWarning& warning);
  void Measured(const TWorkerResult& result);
  void Verify(const TWorkerResult& result);
  bool GoOn() const;
  long double Elapsed() const;
  std::int32_t MeasuredIterations() const;
  std::string CopiesText() const;
  void StartMeasuredTest();
  void ApplyPlan(const TWorkerPlan& plan);
  void StartNextCopies();
  void AnnounceSweepTest();
  void EndSweep();
  bool TestRunning() const;
  std::vector<TLiveWorker> LiveWorkers() const;
  const std::string& Name(TWorkload workload) const {
    return names_[static_cast<std::size_t>(workload)];
  }

  TCliOptions options_;
  TWorkerLauncher& launcher_;
  std::unique_ptr<RecordingLauncher> recorder_;
  // The measured test's records; the warm-up's are not kept.
  TRunRecorder records_;
  TRunRecord& record_;
  TLiveDisplay display_;
  TMachineFacts machine_;
  bool keepLines_;
  std::vector<std::string> lines_;
  bool started_ = false;
  // By workload, formatted before the test: formatting inside a worker's time is slow.
  std::array<std::string, kWorkloads.size()> names_;
  bool clockSet_ = false;  // a test's clock source is followed instead of the system's
  // The lines for the HTML report: a long run's first and last.
  TLineKeeper htmlLines_{200, 50};
  // Everything written from the records: the exports as the workers complete, the rest once
  // the test has ended.
  std::unique_ptr<TRunReports> reports_;
  // The warm-up test runs first, as a test of its own whose lines are not shown; when it has
  // ended, the next turn of the loop starts the measured test.
  bool warmingUp_ = false;
  bool warmupOver_ = false;
  std::optional<TWorkerPlan> plan_;
  plat::TProcessorTopology topology_;
  // The workers spread by an option (--copies, --cpus, --place): their results say where they
  // ran, and their scores are not the reference machine's.
  bool spread_ = false;
  bool placed_ = false;            // the workers are pinned
  bool pinFailureWarned_ = false;  // one warning for all the workers that could not be
  int checked_ = 0;                // results --verify checked
  // --scaling: its tests and the workers of each; the sweep counting them from Start, once
  // the topology is known. When one test has ended, the next turn of the loop starts the next.
  std::optional<TScalingTests> scaling_;
  std::optional<TScalingSweep> sweep_;
  bool nextCopiesPending_ = false;
};

// The whole console program after its options were read: checks the JSON and export
// destinations, the placement options against this machine and the baseline, runs the test to
// its end or to an interruption and returns the exit status (TExitStatus).
int RunConsoleBenchmark(const TCliOptions& options);

// One test of `options` with `plan`'s workers on `topology`, set against `baseline` when there
// is one, run to its end or an interruption after the checks RunConsoleBenchmark makes; the exit
// status. `ended`, when given, is shown the run after its Finish: its Record(), Settings() and
// Machine(). A sweep of copy counts (--scaling) runs the tests PlanScalingTests gives.
int RunConsoleTest(const TCliOptions& options, const TWorkerPlan& plan,
                   plat::TProcessorTopology topology, std::optional<TLoadedReport> baseline,
                   const std::function<void(const TConsoleRun&)>& ended = {});

// The placement options against this machine's `topology`: none, with the line for standard
// error written, when they are refused (kExitUsage).
std::optional<TWorkerPlan> PlanConsoleWorkers(const TCliOptions& options,
                                              const plat::TProcessorTopology& topology);
