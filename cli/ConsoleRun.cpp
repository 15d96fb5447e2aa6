#include "cli/ConsoleRun.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "app/Scoring.h"
#include "app/ThSort.h"
#include "cli/OutputFiles.h"
#include "cli/RunReports.h"
#include "platform/system/HostFacts.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProcessorClock.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/StandardOutput.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Terminal.h"
#include "platform/system/TerminalGlyphs.h"
#include "platform/system/Thread.h"
#include "platform/window/Console.h"
#include "platform/window/Forms.h"
#include "reports/JsonReport.h"
#include "reports/ResultExport.h"
#include "reports/TerminalText.h"
#include "stats/Summary.h"

using namespace plat;

// Passes each launch on, marking which workers run, and when each started for the live line. The
// form has read a worker's start time before it launches it, so whatever runs before the launch
// counts in that worker's time: only flags and counters change there, with no clock read, no
// allocation and no formatting. The live line's start time is read once the worker runs on its own
// thread, where it costs none of the worker's time. The completion is not wrapped at all, so that
// the form's end reading stays the first thing a completion does.
class TConsoleRun::RecordingLauncher final : public TWorkerLauncher {
 public:
  struct Slot {
    bool active = false;         // launched in the current iteration
    long double started = 0.0L;  // on the test's stopwatch
    bool done = false;
    long double doneSeconds = 0.0L;
  };

  // `now`: the test's stopwatch, in seconds.
  RecordingLauncher(TWorkerLauncher& inner, std::function<long double()> now)
      : inner_(inner), now_(std::move(now)) {}

  void LaunchPi(std::int32_t digits, TNotifyEvent onDone) override {
    Launch(TWorkload::wlPi, [&] { inner_.LaunchPi(digits, std::move(onDone)); });
  }
  void LaunchFib(std::int32_t n, TNotifyEvent onDone) override {
    Launch(TWorkload::wlFib, [&] { inner_.LaunchFib(n, std::move(onDone)); });
  }

  // From the form's result, after its end reading.
  void Completed(const TWorkerResult& result) {
    Slot& slot = Of(result.workload);
    slot.done = true;
    slot.doneSeconds = result.seconds;
  }

  // A new test starts with no worker launched.
  void Restart() { slots = {}; }

  Slot& Of(TWorkload workload) { return slots[static_cast<std::size_t>(workload)]; }

  std::array<Slot, kWorkloads.size()> slots;  // by workload

 private:
  template <class Start>
  void Launch(TWorkload workload, Start start) {
    const bool iterationOver =
        std::all_of(slots.begin(), slots.end(), [](const Slot& s) { return !s.active || s.done; });
    if (iterationOver) {
      slots = {};
    }
    Of(workload) = {true, 0.0L, false, 0.0L};
    try {
      start();
    } catch (...) {
      Of(workload).active = false;
      throw;
    }
    Of(workload).started = now_();
  }

  TWorkerLauncher& inner_;
  std::function<long double()> now_;
};

namespace {

// The settings the options ask for, as the form will run them.
TTestSettings SettingsOf(const TCliOptions& options) {
  return {options.iterations, FibNAsRun(StrToInt(options.fibN)),
          options.runPi,      options.runFib,
          options.warmup,     options.quiet};
}

}  // namespace

TConsoleRun::TConsoleRun(TCliOptions options, TWorkerLauncher& launcher, bool keepLines)
    : options_(std::move(options)),
      launcher_(launcher),
      recorder_(std::make_unique<RecordingLauncher>(
          launcher_, [] { return frmThreads->stopWatch->Elapsed(); })),
      // The history keeps the times per iteration too; its spool goes to the temporary folder,
      // since the history's own folder may not exist yet.
      records_(options_.jsonPath.empty() && options_.historyFolder.empty()
                   ? std::nullopt
                   : std::optional<std::string>(options_.jsonPath),
               [this](const TRunWarning& warning) { Warn(warning); }),
      record_(records_.Record()),
      display_(!options_.quiet && !StandardOutputTaken(options_) && StandardErrorIsTerminal() &&
               !TerminalIsDumb()),
      keepLines_(keepLines),
      names_{WorkloadLabel(TWorkload::wlPi, kPiDigits),
             WorkloadLabel(TWorkload::wlFib, SettingsOf(options_).fibN)},
      reports_(std::make_unique<TRunReports>(
          options_, records_.Settings(), record_, machine_, htmlLines_,
          TRunReports::TSinks{[this](const std::string& line) { Out(line); },
                              [this](const TRunWarning& warning) { Warn(warning); }})) {
  records_.Expect(SettingsOf(options_));
}

TConsoleRun::~TConsoleRun() = default;

void TConsoleRun::SetBaseline(TLoadedReport baseline) {
  reports_->SetBaseline(std::move(baseline));
}

void TConsoleRun::Out(const std::string& line) {
  if (warmingUp_) {
    return;  // the warm-up's lines are in no figure, so they are not shown either
  }
  // The system report's lines carry the machine's own texts (its processor's name, its
  // system's name from /etc/os-release), which a terminal must not take for control sequences.
  const std::string shown = ShowableText(line);
  if (keepLines_) {
    lines_.push_back(shown);
  }
  htmlLines_.Add(line);
  if (options_.quiet || StandardOutputTaken(options_)) {
    return;  // standard output is the JSON document's or an export's, or nobody's
  }
  display_.Clear();
  // A reader that went away or a full disk ends the writing, not the test: the JSON file is
  // still written, and the exit status tells that output was lost.
  WriteStandardOutput(shown + "\n");
}

bool TConsoleRun::Start() {
  Application->Initialize();
  Application->Title = kProgramTitle;
  SetConsoleLinesSink([this](const std::string& line) { Out(line); });
  SetConsoleReportSink([this](const std::string& text) {
    if (started_) {
      record_.errors.push_back(text);
    }
    display_.Clear();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  });

  // The processors' idle time is read across the clock's measurement, a second in which this
  // program itself only sleeps.
  const std::optional<double> load = LoadAverageOneMinute();
  const std::optional<TProcessorTimes> before = ReadProcessorTimes();
  record_.fleet = ReadFleetFacts(std::chrono::system_clock::now());
  Application->CreateForm(frmThreads);  // writes the system report, measuring the clock
  if (InterruptRequested()) {
    // Asked to stop while the clock was measured: the test is not started at all.
    record_.interrupted = true;
    return false;
  }
  const std::optional<TProcessorTimes> after = ReadProcessorTimes();
  machine_ = ReadMachineFacts(frmThreads->stopWatch ? frmThreads->stopWatch->cpuSpeed() : 0.0L);
  const std::optional<double> idle =
      before && after ? IdleProcessorsBetween(*before, *after, record_.fleet.logicalProcessors)
                      : std::nullopt;
  for (const TRunWarning& warning : StartupWarnings(record_.fleet, load, idle)) {
    Warn(warning);
  }
  if (!reports_->OpenExports()) {
    return false;
  }
  if (!clockSet_) {
    auto clock = std::make_shared<const TProcessorClock>();
    records_.FollowClock([clock] { return clock->Read(); }, clock->Available());
  }

  warmingUp_ = options_.warmup > 0;
  frmThreads->edCount->SetText(IntToStr(warmingUp_ ? options_.warmup : options_.iterations));
  frmThreads->edN->SetText(options_.fibN);
  frmThreads->chkboxSort->SetChecked(options_.runPi);
  frmThreads->chkboxFib->SetChecked(options_.runFib);
  frmThreads->workerLauncher = recorder_.get();
  frmThreads->OnTestStart = [this](const TTestSettings& settings) {
    if (!warmingUp_) {
      TTestSettings measured = settings;
      measured.warmup = options_.warmup;
      measured.quiet = options_.quiet;
      records_.Start(measured);
    }
  };
  frmThreads->OnWorkerResult = [this](const TWorkerResult& result) {
    recorder_->Completed(result);
    if (!warmingUp_) {
      Measured(result);
    }
  };
  frmThreads->OnTestEnd = [this](const TTestEnd& end) {
    if (warmingUp_ && end.complete) {
      warmupOver_ = true;
    } else {
      warmingUp_ = false;
      records_.End(end);
    }
  };

  if (options_.runPi && !ScoresComparable(records_.Settings())) {
    std::fprintf(stderr,
                 "%s: warning: the Pi and 2xThreads scores are not comparable with the reference "
                 "machine's: they assume Fib(%d) ran beside Pi, and this test runs %s\n",
                 kCliProgramName, static_cast<int>(kScoredFibN), Name(TWorkload::wlFib).c_str());
    std::fflush(stderr);
  }

  started_ = true;
  Application->Dispatch(frmThreads->StartBtn->OnClick, frmThreads->StartBtn);
  return TestRunning() || record_.end.has_value();
}

void TConsoleRun::Measured(const TWorkerResult& result) {
  records_.Add(result);
  reports_->AddRow(result);
}

void TConsoleRun::Warn(const TRunWarning& warning) {
  record_.warnings.push_back(warning);
  if (options_.noWarnings) {
    return;
  }
  display_.Clear();
  // A warning may quote the machine's own files (the frequency governor): shown, not obeyed.
  std::fputs(MessageLine(kCliProgramName, "warning: " + warning.message).c_str(), stderr);
  std::fflush(stderr);
}

void TConsoleRun::StartMeasuredTest() {
  warmupOver_ = false;
  warmingUp_ = false;
  recorder_->Restart();
  frmThreads->edCount->SetText(IntToStr(options_.iterations));
  Application->Dispatch(frmThreads->StartBtn->OnClick, frmThreads->StartBtn);
}

std::vector<TLiveWorker> TConsoleRun::LiveWorkers() const {
  std::vector<TLiveWorker> workers;
  for (const TWorkload workload : kWorkloads) {
    const RecordingLauncher::Slot& slot = recorder_->Of(workload);
    if (slot.active) {
      workers.push_back({Name(workload), slot.started, slot.done, slot.doneSeconds});
    }
  }
  return workers;
}

std::string TConsoleRun::LiveText() const {
  return TLiveDisplay::Text(frmThreads->iteration,
                            warmingUp_ ? options_.warmup : options_.iterations, LiveWorkers(),
                            frmThreads->stopWatch->Elapsed(), 0, warmingUp_);
}

bool TConsoleRun::TestRunning() const {
  return started_ && !record_.end && !record_.interrupted &&
         (warmupOver_ || !frmThreads->StartBtn->Enabled());
}

bool TConsoleRun::Tick() {
  if (!TestRunning()) {
    display_.Clear();
    return false;
  }
  if (InterruptRequested()) {
    // No completion runs from here on, so no unfinished worker gets a score.
    display_.Clear();
    warmingUp_ = false;  // the interruption is shown also in the warm-up
    Out("Test interrupted.");
    Application->MainFormClosed();
    TThread::TerminateAll(TThread::kStopLimit);
    Out("**** Test Ends ****");
    Out("");
    record_.interrupted = true;
    return false;
  }
  if (warmupOver_) {
    StartMeasuredTest();
    return TestRunning();
  }
  // The main thread only waits here while the workers run: it reads the clock on their behalf.
  if (!warmingUp_) {
    records_.ReadClock(static_cast<double>(frmThreads->stopWatch->Elapsed()),
                       frmThreads->iteration);
  }
  display_.Draw(frmThreads->iteration, warmingUp_ ? options_.warmup : options_.iterations,
                LiveWorkers(), frmThreads->stopWatch->Elapsed(), warmingUp_);
  return true;
}

int TConsoleRun::Finish() {
  display_.Clear();
  if (!started_) {
    // Nothing was measured: a previous report stays as it was.
    return record_.interrupted ? kExitInterrupted : kExitFailedRun;
  }
  records_.StopClock();
  const bool complete = record_.end && record_.end->complete;
  // An incomplete test leaves earlier exports as they were.
  const bool exported = !complete || reports_->WriteCompleted();
  const bool jsonWritten = reports_->WriteJson(records_.Log());
  if (complete && !record_.interrupted) {
    reports_->SaveRun(records_.Log());
  }
  if (record_.interrupted) {
    return kExitInterrupted;
  }
  if (!complete || !record_.errors.empty() || !jsonWritten || !exported) {
    return kExitFailedRun;
  }
  return record_.slowerThanBaseline ? kExitSlowerThanBaseline : kExitSuccess;
}

int RunConsoleBenchmark(const TCliOptions& options) {
  // Refused before anything runs, rather than after a test of many minutes.
  const std::string unwritable = CheckOutputFiles(options);
  if (!unwritable.empty()) {
    std::fputs(MessageLine(kCliProgramName, unwritable).c_str(), stderr);
    return kExitUsage;
  }
  std::optional<TLoadedReport> baseline;
  if (!options.baselinePath.empty()) {
    try {
      baseline = ReadReport(options.baselinePath);
    } catch (const EReportRefused& refusal) {
      std::fputs(MessageLine(kCliProgramName, std::string("baseline ") + refusal.what()).c_str(),
                 stderr);
      // Ctrl-C while the baseline's pipe kept us waiting ends the program as it would a test.
      return plat::InterruptRequested() ? kExitInterrupted : kExitUsage;
    }
    const TTestSettings settings = SettingsOf(options);
    const TRunShape shape{settings.fibN, settings.Workloads()};
    const std::string reason = IncomparableReason(*baseline, shape);
    if (!reason.empty()) {
      std::fputs(MessageLine(kCliProgramName, "cannot compare with the baseline '" +
                                                  options.baselinePath + "': " + reason)
                     .c_str(),
                 stderr);
      return kExitUsage;
    }
  }
  TConsoleRun run(options);
  if (baseline) {
    run.SetBaseline(std::move(*baseline));
  }
  if (!options.jsonPath.empty() && run.IterationLog() != nullptr &&
      !run.IterationLog()->Error().empty()) {
    std::fputs(MessageLine(kCliProgramName, "cannot create a temporary file for the JSON report: " +
                                                run.IterationLog()->Error())
                   .c_str(),
               stderr);
    return kExitFailedRun;
  }
  if (run.Start()) {
    RunConsoleLoop(std::chrono::milliseconds(100), [&run] { return run.Tick(); });
  }
  return run.Finish();
}
