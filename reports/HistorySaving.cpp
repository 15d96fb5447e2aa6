#include "reports/HistorySaving.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
#include "platform/system/SysUtils.h"

bool SaveToHistory(const THistory& history, const TCliOptions& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error) {
  // Named only once whole and on the disk, and never over another run: programs that finish
  // at the same moment each keep theirs.
  const bool saved = history.Save(
      [&](const THistory::TWriter& write) {
        return WriteJsonReport(options, record, log, machine, write);
      },
      savedPath, error);
  if (!saved && error.empty()) {
    error = log.Error();
  }
  return saved;
}

THistoryRecorder::THistoryRecorder(TfrmThreads& form, THistory history, std::FILE* errors)
    : form_(form), history_(std::move(history)), errors_(errors) {
  // Where the clock is read is found once, at start-up rather than in a test's time.
  auto clock = std::make_shared<const plat::TProcessorClock>();
  clockSource_ = [clock] { return clock->Read(); };
  clockAvailable_ = clock->Available();
  timer_.OnTimer = [this](plat::TObject*) { ReadClock(); };
  Prepare();
  form_.OnTestStart = [this] { Started(); };
  form_.OnWorkerResult = [this](const TWorkerResult& result) { Measured(result); };
  form_.OnTestEnd = [this](const TTestEnd& end) { Ended(end); };
}

// Everything the next test needs is made before it starts: a completion is handled while
// another worker may still be timing, so it does no more than a worker's own line costs.
void THistoryRecorder::Prepare() {
  log_ = std::make_unique<TIterationLog>(std::string());
  record_ = TRunRecord{};
  completions_ = 0;
  sampler_.reset();
}

// The first reading at once, as the console runner's, then every tick until the end.
void THistoryRecorder::Started() {
  sampler_.emplace(clockSource_, clockAvailable_);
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

// The iteration whose workers run now, counted from 1: every worker of an iteration completes
// before the next is launched.
int THistoryRecorder::CurrentIteration() const {
  return completions_ / std::max(form_.threadsSelected, std::int32_t{1}) + 1;
}

// On the main thread, between the workers' completions. A fall of the clock is kept for the
// report; the window does not show it.
void THistoryRecorder::ReadClock() {
  if (!sampler_) {
    return;
  }
  if (const auto fell =
          sampler_->Tick(static_cast<double>(form_.stopWatch->Elapsed()), CurrentIteration())) {
    record_.warnings.push_back(*fell);
  }
}

void THistoryRecorder::Measured(const TWorkerResult& result) {
  record_.Add(result);
  log_->Add(CurrentIteration(), result);
  ++completions_;
}

void THistoryRecorder::Ended(const TTestEnd& end) {
  timer_.SetEnabled(false);
  if (sampler_) {
    if (const auto fell = sampler_->Finish()) {
      record_.warnings.push_back(*fell);
    }
    record_.clock = sampler_->Series();
  }
  if (!end.complete || completions_ == 0) {
    Prepare();  // a test cut short is not a result to keep
    return;
  }
  record_.end = end;
  // Read now that no worker runs; the test started its total time ago.
  const auto now = std::chrono::system_clock::now();
  record_.fleet =
      ReadFleetFacts(now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<long double>(end.totalSeconds)));
  TCliOptions options;
  options.iterations = form_.iterations;
  options.fibN = plat::IntToStr(form_.fibN);
  options.runPi = form_.runPi;
  options.runFib = form_.runFib;
  std::string error;
  const TMachineFacts machine =
      ReadMachineFacts(form_.stopWatch ? form_.stopWatch->cpuSpeed() : 0.0L);
  if (!SaveToHistory(history_, options, record_, *log_, machine, lastSaved_, error)) {
    std::fprintf(errors_, "%s: the test was not saved to the history in '%s': %s\n",
                 kWindowProgramName, history_.Folder().c_str(), error.c_str());
    std::fflush(errors_);
  }
  Prepare();  // the next test starts afresh
}
