#include "app/WindowHistory.h"

#include <chrono>
#include <exception>

#include "platform/system/ProcessorClock.h"
#include "platform/system/ProgramFacts.h"
#include "reports/FleetFacts.h"
#include "reports/HistorySaving.h"

THistoryRecorder::THistoryRecorder(TfrmThreads& form, THistory history, std::FILE* errors)
    : form_(form),
      history_(std::move(history)),
      errors_(errors),
      machine_(ReadMachineFacts(form.stopWatch ? form.stopWatch->cpuSpeed() : 0.0L)) {
  // Where the clock is read is found once, at start-up rather than in a test's time.
  auto clock = std::make_shared<const plat::TProcessorClock>();
  clockSource_ = [clock] { return clock->Read(); };
  clockAvailable_ = clock->Available();
  timer_.OnTimer = [this](plat::TObject*) { ReadClock(); };
  Prepare();
  form_.OnTestStart = [this](const TTestSettings& settings) { Started(settings); };
  form_.OnWorkerResult = [this](const TWorkerResult& result) { run_->Add(result); };
  form_.OnTestEnd = [this](const TTestEnd& end) { Ended(end); };
}

// Everything the next test needs is made before it starts: a completion is handled while
// another worker may still be timing, so it does no more than a worker's own line costs.
void THistoryRecorder::Prepare() {
  // The history's folder may not exist yet: the spool goes to the temporary folder.
  run_ = std::make_unique<TRunRecorder>(std::string());
  running_ = false;
}

// The first reading at once, as the console runner's, then every tick until the end.
void THistoryRecorder::Started(const TTestSettings& settings) {
  run_->Start(settings);
  run_->FollowClock(clockSource_, clockAvailable_);
  running_ = true;
  ReadClock();
  if (!clockAvailable_) {
    return;
  }
  // A system out of timers costs the report its later samples, never the test a box.
  try {
    timer_.SetEnabled(true);
  } catch (const std::exception& error) {
    std::fprintf(errors_, "%s: the processors' clock is not followed during this test: %s\n",
                 kWindowProgramName, error.what());
    std::fflush(errors_);
  }
}

// On the main thread, between the workers' completions. A fall of the clock is kept for the
// report; the window does not show it.
void THistoryRecorder::ReadClock() {
  if (running_) {
    run_->ReadClock(static_cast<double>(form_.stopWatch->Elapsed()), form_.iteration);
  }
}

void THistoryRecorder::Ended(const TTestEnd& end) {
  timer_.SetEnabled(false);
  run_->StopClock();
  TRunRecord& record = run_->Record();
  if (!end.complete || record.workloads.empty()) {
    Prepare();  // a test cut short is not a result to keep
    return;
  }
  run_->End(end);
  // Read now that no worker runs; the test started its total time ago.
  const auto now = std::chrono::system_clock::now();
  record.fleet =
      ReadFleetFacts(now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<long double>(end.totalSeconds)));
  std::string error;
  if (!SaveToHistory(history_, run_->Settings(), record, *run_->Log(), machine_, lastSaved_,
                     error)) {
    std::fprintf(errors_, "%s: the test was not saved to the history in '%s': %s\n",
                 kWindowProgramName, history_.Folder().c_str(), error.c_str());
    std::fflush(errors_);
  }
  Prepare();  // the next test starts afresh
}
