#include "cli/ConsoleRun.h"

#include <algorithm>
#include <cstdio>

#include "app/Scoring.h"
#include "cli/JsonReport.h"
#include "cli/Summary.h"
#include "platform/Console.h"
#include "platform/Forms.h"
#include "platform/Interrupt.h"
#include "platform/SysUtils.h"
#include "platform/Terminal.h"
#include "platform/Thread.h"

using namespace plat;

namespace {

constexpr std::chrono::milliseconds kWorkerStopLimit(400);

std::string WorkloadName(TWorkload workload, std::int32_t argument) {
  return Format(workload == TWorkload::wlPi ? "Pi(%d)" : "Fib(%d)", {argument});
}

}  // namespace

// Passes each launch on, numbering the iterations and keeping what the live display shows.
class TConsoleRun::RecordingLauncher final : public TWorkerLauncher {
 public:
  explicit RecordingLauncher(TWorkerLauncher& inner) : inner_(inner) {}

  void LaunchPi(std::int32_t digits, TNotifyEvent onDone) override {
    Launch(WorkloadName(TWorkload::wlPi, digits), std::move(onDone),
           [&](TNotifyEvent done) { inner_.LaunchPi(digits, std::move(done)); });
  }
  void LaunchFib(std::int32_t n, TNotifyEvent onDone) override {
    Launch(WorkloadName(TWorkload::wlFib, n), std::move(onDone),
           [&](TNotifyEvent done) { inner_.LaunchFib(n, std::move(done)); });
  }

  int iteration = 0;
  std::vector<TLiveWorker> workers;  // the current iteration's

 private:
  template <class Start>
  void Launch(std::string name, TNotifyEvent onDone, Start start) {
    const bool iterationOver =
        std::all_of(workers.begin(), workers.end(), [](const TLiveWorker& w) { return w.done; });
    if (iterationOver) {
      ++iteration;
      workers.clear();
    }
    const std::size_t index = workers.size();
    workers.push_back({std::move(name), std::chrono::steady_clock::now()});
    try {
      start([this, index, onDone = std::move(onDone)](TObject* sender) {
        TLiveWorker& worker = workers[index];
        worker.done = true;
        worker.doneSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - worker.launched)
                .count();
        onDone(sender);  // may already launch the next iteration
      });
    } catch (...) {
      workers.pop_back();
      throw;
    }
  }

  TWorkerLauncher& inner_;
};

TConsoleRun::TConsoleRun(TCliOptions options, TWorkerLauncher& launcher)
    : options_(std::move(options)),
      launcher_(launcher),
      recorder_(std::make_unique<RecordingLauncher>(launcher_)),
      display_(!options_.quiet && options_.jsonPath != "-" && StandardErrorIsTerminal()) {}

TConsoleRun::~TConsoleRun() = default;

void TConsoleRun::Out(const std::string& line) {
  lines_.push_back(line);
  if (options_.quiet || options_.jsonPath == "-") {
    return;  // standard output is the JSON document's, or nobody's
  }
  display_.Clear();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);  // a reader on a pipe sees each line as it is written
}

bool TConsoleRun::Start() {
  Application->Initialize();
  Application->Title = "MIRELT Tandrel Threads Benchmark";
  SetConsoleLinesSink([this](const std::string& line) { Out(line); });
  SetConsoleReportSink([this](const std::string& text) {
    if (started_) {
      record_.errors.push_back(text);
    }
    display_.Clear();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  });

  Application->CreateForm(frmThreads);  // writes the system report
  frmThreads->edCount->SetText(IntToStr(options_.iterations));
  frmThreads->edN->SetText(options_.fibN);
  frmThreads->chkboxSort->SetChecked(options_.runPi);
  frmThreads->chkboxFib->SetChecked(options_.runFib);
  frmThreads->workerLauncher = recorder_.get();
  frmThreads->OnWorkerResult = [this](const TWorkerResult& result) {
    record_.completions.push_back({recorder_->iteration, result});
  };
  frmThreads->OnTestEnd = [this](const TTestEnd& end) { record_.end = end; };

  started_ = true;
  Application->Dispatch(frmThreads->StartBtn->OnClick, frmThreads->StartBtn);
  return TestRunning() || record_.end.has_value();
}

bool TConsoleRun::TestRunning() const {
  return started_ && !record_.end && !record_.interrupted && !frmThreads->StartBtn->Enabled();
}

bool TConsoleRun::Tick() {
  if (!TestRunning()) {
    display_.Clear();
    return false;
  }
  if (InterruptRequested()) {
    // No completion runs from here on, so no unfinished worker gets a score.
    display_.Clear();
    Out("Test interrupted.");
    Application->MainFormClosed();
    TThread::TerminateAll(kWorkerStopLimit);
    Out("**** Test Ends ****");
    Out("");
    record_.interrupted = true;
    return false;
  }
  display_.Draw(recorder_->iteration, options_.iterations, recorder_->workers,
                std::chrono::steady_clock::now());
  return true;
}

void TConsoleRun::WriteSummary() {
  Out(Format("Summary over %d iterations: mean, median, minimum, maximum, standard deviation",
             {options_.iterations}));
  for (TWorkload workload : {TWorkload::wlPi, TWorkload::wlFib}) {
    std::vector<long double> seconds;
    std::vector<long double> scores;
    std::int32_t argument = 0;
    for (const TRunRecord::Completion& c : record_.completions) {
      if (c.result.workload == workload) {
        argument = c.result.argument;
        seconds.push_back(c.result.seconds);
        if (c.result.score) {
          scores.push_back(*c.result.score);
        }
      }
    }
    if (seconds.empty()) {
      continue;
    }
    const std::string name = WorkloadName(workload, argument);
    auto line = [&](const std::string& what, const std::vector<long double>& values) {
      const TSummary s = Summarize(values);
      Out(Format("%s %s: %n, %n, %n, %n, %n",
                 {name, what, s.mean, s.median, s.minimum, s.maximum, s.standardDeviation}));
    };
    line("time (s)", seconds);
    if (scores.size() == seconds.size()) {
      line("score", scores);
    }
  }
}

bool TConsoleRun::WriteJson() {
  if (options_.jsonPath.empty()) {
    return true;
  }
  const std::string document = JsonReport(options_, record_, frmThreads);
  if (options_.jsonPath == "-") {
    std::fwrite(document.data(), 1, document.size(), stdout);
    std::fflush(stdout);
    return true;
  }
  std::FILE* file = std::fopen(options_.jsonPath.c_str(), "wb");
  const bool written =
      file != nullptr && std::fwrite(document.data(), 1, document.size(), file) == document.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "Cannot write the JSON report to '%s'.\n", options_.jsonPath.c_str());
    return false;
  }
  return true;
}

int TConsoleRun::Finish() {
  display_.Clear();
  const bool complete = record_.end && record_.end->complete;
  if (complete && options_.iterations > 1) {
    WriteSummary();
  }
  const bool jsonWritten = WriteJson();
  if (record_.interrupted) {
    return 130;
  }
  return complete && record_.errors.empty() && jsonWritten ? 0 : 1;
}

int RunConsoleBenchmark(const TCliOptions& options) {
  TConsoleRun run(options);
  if (run.Start()) {
    RunConsoleLoop(std::chrono::milliseconds(100), [&run] { return run.Tick(); });
  }
  return run.Finish();
}
