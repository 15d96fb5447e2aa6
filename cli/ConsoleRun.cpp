#include "cli/ConsoleRun.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "app/Scoring.h"
#include "app/TestSettings.h"
#include "app/ThSort.h"
#include "cli/OutputFiles.h"
#include "cli/RunReports.h"
#include "platform/system/CpuList.h"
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
#include "reports/WorkerProcessor.h"
#include "stats/Summary.h"
#include "workloads/ResultCheck.h"

using namespace plat;

// Passes each launch on, marking which workers run, and when each started for the live line. The
// form has read a worker's start time before it launches it, so whatever runs before the launch
// counts in that worker's time: only flags and counters change there, with no clock read, no
// allocation and no formatting. The live line's start time is read once the worker runs on its own
// thread, where it costs none of the worker's time. The completion is not wrapped at all, so that
// the form's end reading stays the first thing a completion does.
class TConsoleRun::RecordingLauncher final : public TWorkerLauncher {
 public:
  // A workload's workers of the current iteration.
  struct Slot {
    bool active = false;         // launched in the current iteration
    long double started = 0.0L;  // the first one's, on the test's stopwatch
    bool done = false;           // every one launched has completed
    long double doneSeconds = 0.0L;
    int launched = 0;
    int completed = 0;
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
  void Launch(TWorkload workload, std::int32_t argument, const TWorkerOrders& orders,
              TNotifyEvent onDone) override {
    Launch(workload, [&] { inner_.Launch(workload, argument, orders, std::move(onDone)); });
  }

  // From the form's result, after its end reading.
  void Completed(const TWorkerResult& result) {
    Slot& slot = Of(result.workload);
    ++slot.completed;
    slot.done = slot.completed == slot.launched;
    slot.doneSeconds = std::max(slot.doneSeconds, result.seconds);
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
    Slot& slot = Of(workload);
    const bool first = !slot.active;
    slot.active = true;
    slot.done = false;
    ++slot.launched;
    try {
      start();
    } catch (...) {
      --slot.launched;
      slot.active = slot.launched > 0;
      throw;
    }
    if (first) {
      slot.started = now_();
    }
  }

  TWorkerLauncher& inner_;
  std::function<long double()> now_;
};

namespace {

std::size_t Total(const std::vector<int>& counts) {
  std::size_t total = 0;
  for (const int n : counts) {
    total += static_cast<std::size_t>(n);
  }
  return total;
}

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

void TConsoleRun::SetPlacement(TWorkerPlan plan, plat::TProcessorTopology topology) {
  plan_ = std::move(plan);
  topology_ = std::move(topology);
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
  if (topology_.processors.empty() && machine_.topology) {
    topology_ = *machine_.topology;
  }
  if (scaling_) {
    sweep_.emplace(scaling_->counts, scaling_->classes, topology_);
  }
  if (records_.Log() != nullptr) {
    records_.Log()->SetTopology(topology_);
  }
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
  frmThreads->edCount->SetText(IntToStr(warmingUp_ ? options_.warmup : MeasuredIterations()));
  frmThreads->edN->SetText(options_.fibN);
  frmThreads->chkboxSort->SetChecked(options_.runPi);
  frmThreads->chkboxFib->SetChecked(options_.runFib);
  frmThreads->workerLauncher = recorder_.get();
  // The workers each iteration runs, and what each is asked beyond the default test: with
  // --scaling, those of its first test.
  const std::vector<TWorkload> chosen = ChosenWorkloads(options_);
  const TWorkerPlan plan = sweep_ ? scaling_->plans.front()
                           : plan_
                               ? *plan_
                               : TWorkerPlan{CopiesPerWorkload(options_.copies.value_or(TCopies{}),
                                                               0, static_cast<int>(chosen.size())),
                                             {}};
  spread_ = options_.copies || !options_.cpus.empty() || options_.place || sweep_;
  ApplyPlan(plan);
  frmThreads->recordWorkerSites = true;  // the processor a wrong result came from
  frmThreads->ContinueTest = [this] { return GoOn(); };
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
      if (sweep_ && end.complete && record_.valid && sweep_->Advance()) {
        // The next copy count's test starts on the next turn of the loop; the run's record
        // goes on.
        nextCopiesPending_ = true;
        return;
      }
      if (end.complete && frmThreads->iterations != records_.Settings().iterations) {
        // The test ran for a time, or stopped at a wrong result: its iterations are those
        // it ran.
        TTestSettings settings = records_.Settings();
        settings.iterations = frmThreads->iterations;
        records_.Expect(settings);
      }
      if (sweep_) {
        EndSweep();
      }
      records_.End(end);
    }
  };

  if (frmThreads->piCopies > 1 || frmThreads->fibCopies > 1) {
    std::fprintf(stderr,
                 "%s: warning: the scores are not comparable with the reference machine's: they "
                 "assume one worker of each workload at a time, and this test runs %s\n",
                 kCliProgramName, CopiesText().c_str());
    std::fflush(stderr);
  } else if (options_.runPi && !ScoresComparable(records_.Settings())) {
    std::fprintf(stderr,
                 "%s: warning: the Pi and 2xThreads scores are not comparable with the reference "
                 "machine's: they assume Fib(%d) ran beside Pi, and this test runs %s\n",
                 kCliProgramName, static_cast<int>(kScoredFibN), Name(TWorkload::wlFib).c_str());
    std::fflush(stderr);
  }

  started_ = true;
  AnnounceSweepTest();  // not shown when a warm-up comes first: the measured test's start says it
  Application->Dispatch(frmThreads->StartBtn->OnClick, frmThreads->StartBtn);
  return TestRunning() || record_.end.has_value();
}

// The form's workers for one test: how many of each workload, and each one's orders.
void TConsoleRun::ApplyPlan(const TWorkerPlan& plan) {
  placed_ = plan.Placed();
  const std::vector<TWorkload> chosen = ChosenWorkloads(options_);
  frmThreads->piCopies = 1;
  frmThreads->fibCopies = 1;
  for (std::size_t i = 0; i < chosen.size() && i < plan.copies.size(); ++i) {
    (chosen[i] == TWorkload::wlPi ? frmThreads->piCopies : frmThreads->fibCopies) = plan.copies[i];
  }
  frmThreads->workerOrders.clear();
  if (plan.Placed() || options_.verify) {
    for (std::size_t slot = 0; slot < plan.processors.size() || slot < Total(plan.copies); ++slot) {
      TWorkerOrders orders;
      if (slot < plan.processors.size()) {
        orders.processor = plan.processors[slot];
        orders.fullSpeed = true;  // Windows may otherwise throttle a pinned worker
      }
      orders.keepResult = options_.verify;
      frmThreads->workerOrders.push_back(orders);
    }
  }
  names_ = {WorkloadLabel(TWorkload::wlPi, kPiDigits),
            WorkloadLabel(TWorkload::wlFib, SettingsOf(options_).fibN)};
  for (const TWorkload workload : kWorkloads) {
    const std::int32_t copies =
        workload == TWorkload::wlPi ? frmThreads->piCopies : frmThreads->fibCopies;
    if (copies > 1) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely of "literal" + std::string.
      std::string& name = names_[static_cast<std::size_t>(workload)];
      name += " x";
      name += std::to_string(copies);
    }
  }
}

// The tables of a --scaling run, one per workload, and its rows into the record; a sweep cut
// short by a wrong result has rows for the copy counts it finished.
void TConsoleRun::EndSweep() {
  record_.scaling = sweep_->Results();
  bool first = true;
  for (const std::string& table : sweep_->Tables()) {
    if (!first) {
      Out("");  // the last test's lines end in an empty line of their own
    }
    first = false;
    std::size_t start = 0;
    for (std::size_t end = table.find('\n'); end != std::string::npos;
         start = end + 1, end = table.find('\n', start)) {
      Out(table.substr(start, end - start));
    }
  }
}

void TConsoleRun::StartNextCopies() {
  nextCopiesPending_ = false;
  ApplyPlan(scaling_->plans[sweep_->Test()]);
  AnnounceSweepTest();
  recorder_->Restart();
  frmThreads->edCount->SetText(IntToStr(MeasuredIterations()));
  Application->Dispatch(frmThreads->StartBtn->OnClick, frmThreads->StartBtn);
}

void TConsoleRun::SetScaling(TScalingTests tests) {
  scaling_ = std::move(tests);
}

// A hybrid machine's sweep times each class of core alone before its copy counts: each such
// test is said for what it is, since its times are in no row of the table, and so is the
// first copy count after them. A sweep of one class says nothing more than before.
void TConsoleRun::AnnounceSweepTest() {
  if (!sweep_ || scaling_->classes.empty()) {
    return;
  }
  const TWorkerPlan& plan = scaling_->plans[sweep_->Test()];
  if (sweep_->TimedClass()) {
    std::vector<int> processors = plan.processors;
    std::sort(processors.begin(), processors.end());
    processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
    const std::string coreClass =
        processors.empty() ? std::string() : CoreClassName(topology_, processors.front());
    std::string where;
    if (processors.size() > 1) {
      where = coreClass + " cores (processors " + CpuListText(processors) + ")";
    } else {
      const bool vowel = !coreClass.empty() &&
                         std::string_view("aeiou").find(coreClass[0]) != std::string_view::npos;
      where =
          (vowel ? "an " : "a ") + coreClass + " core (processor " + CpuListText(processors) + ")";
    }
    Out(std::string("Timing one copy ") + (plan.copies.size() > 1 ? "of each workload " : "") +
        "alone on " + where + ", the reference of the efficiency by class");
  } else if (sweep_->Test() == scaling_->classes.size()) {
    std::string counts;
    for (const int count : sweep_->Counts()) {
      counts += (counts.empty() ? "" : ", ") + std::to_string(count);
    }
    Out("Timing the copy counts " + counts);
  }
}

void TConsoleRun::Measured(const TWorkerResult& measured) {
  // A sweep's tests number their iterations from 1 each: the record numbers them on.
  const TWorkerResult result = sweep_ ? sweep_->Add(measured) : measured;
  if (options_.verify) {
    Verify(result);
  }
  if (placed_ && !pinFailureWarned_ && result.site && !result.site->pinned) {
    // The processor was checked as usable before the test, so this is rare (a cpuset changed
    // under the run); the report's "pinned": null says which workers it hit.
    pinFailureWarned_ = true;
    Warn({TWarningKind::placement,
          WorkloadLabel(result.workload, result.argument) + " #" + std::to_string(result.copy) +
              " could not be pinned to its processor and ran where the system put it"});
  }
  if (spread_ && !result.fibValue && !result.piDigits) {
    records_.Add(result);
  } else {
    // The reports say where a worker ran only when an option spread the workers, and never
    // carry what it computed.
    TWorkerResult recorded = result;
    recorded.fibValue.reset();
    recorded.piDigits.reset();
    if (!spread_) {
      recorded.site.reset();
    }
    records_.Add(recorded);
  }
  reports_->AddRow(result);
}

// After the worker's own interval has ended: the check costs none of its time.
void TConsoleRun::Verify(const TWorkerResult& result) {
  const workloads::TWorkerIdentity worker{WorkloadLabel(result.workload, result.argument),
                                          result.copy, result.site ? result.site->ended : -1};
  std::optional<std::string> error;
  if (result.workload == TWorkload::wlFib && result.fibValue) {
    error = workloads::CheckFib(worker, result.argument, *result.fibValue);
    ++checked_;
  } else if (result.workload == TWorkload::wlPi && result.piDigits &&
             workloads::PiCheckable(result.argument)) {
    error = workloads::CheckPi(worker, result.argument, *result.piDigits);
    ++checked_;
  }
  if (!error) {
    return;
  }
  // The first wrong result ends the test after its iteration: the machine computes wrongly,
  // and what it measures is not a benchmark of it.
  record_.valid = false;
  record_.errors.push_back(*error);
  display_.Clear();
  std::fputs(MessageLine(kCliProgramName, *error).c_str(), stderr);
  std::fflush(stderr);
}

bool TConsoleRun::GoOn() const {
  if (warmingUp_) {
    return true;
  }
  if (!record_.valid) {
    return false;
  }
  return !options_.durationSeconds || static_cast<double>(Elapsed()) < *options_.durationSeconds;
}

long double TConsoleRun::Elapsed() const {
  return frmThreads->stopWatch->Elapsed();
}

std::int32_t TConsoleRun::MeasuredIterations() const {
  // A test for a time runs until it is up: as many iterations as the form allows.
  return options_.durationSeconds
             ? MostIterations(static_cast<std::int32_t>(ChosenWorkloads(options_).size()))
             : options_.iterations;
}

std::string TConsoleRun::CopiesText() const {
  std::string text;
  for (const TWorkload workload : ChosenWorkloads(options_)) {
    if (!text.empty()) {
      text += " and ";
    }
    text +=
        std::to_string(workload == TWorkload::wlPi ? frmThreads->piCopies : frmThreads->fibCopies);
    text += ' ';
    text +=
        WorkloadLabel(workload, workload == TWorkload::wlPi ? kPiDigits : records_.Settings().fibN);
  }
  return text + " workers at once";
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
  AnnounceSweepTest();
  recorder_->Restart();
  frmThreads->edCount->SetText(IntToStr(MeasuredIterations()));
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
                            frmThreads->stopWatch->Elapsed(), 0, warmingUp_,
                            warmingUp_ ? 0.0 : options_.durationSeconds.value_or(0.0));
}

bool TConsoleRun::TestRunning() const {
  return started_ && !record_.end && !record_.interrupted &&
         (warmupOver_ || nextCopiesPending_ || !frmThreads->StartBtn->Enabled());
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
  if (nextCopiesPending_) {
    StartNextCopies();
    return TestRunning();
  }
  // The main thread only waits here while the workers run: it reads the clock on their behalf.
  if (!warmingUp_) {
    records_.ReadClock(static_cast<double>(frmThreads->stopWatch->Elapsed()),
                       frmThreads->iteration);
  }
  display_.Draw(frmThreads->iteration, warmingUp_ ? options_.warmup : options_.iterations,
                LiveWorkers(), frmThreads->stopWatch->Elapsed(), warmingUp_,
                warmingUp_ ? 0.0 : options_.durationSeconds.value_or(0.0));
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
  if (!record_.valid) {
    return kExitComputationError;
  }
  if (options_.verify && complete) {
    std::fputs(
        MessageLine(kCliProgramName, "checked " + std::to_string(checked_) +
                                         (checked_ == 1 ? " result" : " results") + ": all right")
            .c_str(),
        stderr);
    std::fflush(stderr);
  }
  if (!complete || !record_.errors.empty() || !jsonWritten || !exported) {
    return kExitFailedRun;
  }
  return record_.slowerThanBaseline ? kExitSlowerThanBaseline : kExitSuccess;
}

std::optional<TWorkerPlan> PlanConsoleWorkers(const TCliOptions& options,
                                              const TProcessorTopology& topology) {
  std::string error;
  std::optional<TWorkerPlan> plan =
      PlanWorkers(options.copies, options.cpus, options.place,
                  static_cast<int>(ChosenWorkloads(options).size()), topology, error);
  if (!plan) {
    std::fputs(MessageLine(kCliProgramName, error).c_str(), stderr);
  }
  return plan;
}

int RunConsoleBenchmark(const TCliOptions& options) {
  // Refused before anything runs, rather than after a test of many minutes.
  const std::string unwritable = CheckOutputFiles(options);
  if (!unwritable.empty()) {
    std::fputs(MessageLine(kCliProgramName, unwritable).c_str(), stderr);
    return kExitUsage;
  }
  // Read before anything runs, so that a refused placement costs no test,
  // and before the baseline, which is set beside the plan's copies.
  TProcessorTopology topology = ReadProcessorTopology();
  const std::optional<TWorkerPlan> plan = PlanConsoleWorkers(options, topology);
  if (!plan) {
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
    TRunShape shape{settings.fibN, settings.Workloads(), options.scaling};
    // The plan's copies, in report order: Pi's first when Pi runs.
    shape.piCopies = settings.runPi ? plan->copies.front() : 1;
    shape.fibCopies = settings.runFib ? plan->copies.back() : 1;
    const std::string reason = IncomparableReason(*baseline, shape);
    if (!reason.empty()) {
      std::fputs(MessageLine(kCliProgramName, "cannot compare with the baseline '" +
                                                  options.baselinePath + "': " + reason)
                     .c_str(),
                 stderr);
      return kExitUsage;
    }
  }
  return RunConsoleTest(options, *plan, std::move(topology), std::move(baseline));
}

int RunConsoleTest(const TCliOptions& options, const TWorkerPlan& plan, TProcessorTopology topology,
                   std::optional<TLoadedReport> baseline,
                   const std::function<void(const TConsoleRun&)>& ended) {
  TConsoleRun run(options);
  if (options.scaling) {
    // One test per copy count, each with as many workers of each workload, placed as the
    // options place them; on a hybrid machine each class of core timed alone first.
    std::string error;
    std::optional<TScalingTests> tests =
        PlanScalingTests(options.cpus, options.place,
                         static_cast<int>(ChosenWorkloads(options).size()), topology, error);
    if (!tests) {
      std::fputs(MessageLine(kCliProgramName, error).c_str(), stderr);
      return kExitUsage;
    }
    run.SetScaling(std::move(*tests));
  }
  run.SetPlacement(plan, std::move(topology));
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
  const int status = run.Finish();
  if (ended) {
    ended(run);
  }
  return status;
}
