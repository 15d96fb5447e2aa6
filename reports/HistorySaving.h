// Saving a completed test into the run history, from the console runner and from the window
// alike: the same report as --json writes, replaced whole or not at all.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/ThSort.h"
#include "cli/ConsoleRun.h"
#include "platform/window/Forms.h"
#include "reports/ClockSampler.h"
#include "reports/History.h"
#include "reports/JsonReport.h"

// Writes the report as the history's next run. False, with the reason in `error`, when it
// cannot; the caller's test is not affected either way. `savedPath`: where it went.
bool SaveToHistory(const THistory& history, const TCliOptions& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error);

// The window's part: every test that ends completely is saved, with its times per iteration
// and the processors' clock during it; the window's lines do not change. A history that cannot
// be written costs one line on `errors`. Attach it once, after the window exists.
//
// The clock is read as the console runner reads it, on the main thread, which only waits while
// the workers run: a timer calls it from the message loop from a test's start to its end.
class THistoryRecorder {
 public:
  // Twice as often as the clock is read: the readings keep to the sampler's grid even when a
  // tick comes a little early or late, instead of missing every other one.
  static constexpr unsigned kClockTimerMs =
      static_cast<unsigned>(TClockSampler::kReadInterval * 1000.0 / 2.0);

  THistoryRecorder(TfrmThreads& form, THistory history, std::FILE* errors = stderr);
  THistoryRecorder(const THistoryRecorder&) = delete;
  THistoryRecorder& operator=(const THistoryRecorder&) = delete;

  // The path of the last run saved, empty before the first.
  const std::string& LastSaved() const { return lastSaved_; }

  // Before a test: read the processors' clock from `source` instead of the system, with the
  // timer ticking every `timerMs` (tests).
  void SetClockSource(TClockSampler::TSource source, bool available,
                      unsigned timerMs = kClockTimerMs) {
    clockSource_ = std::move(source);
    clockAvailable_ = available;
    timer_.SetInterval(timerMs);
  }
  // Whether the clock is followed now: from a test's start to its end.
  bool SamplingClock() const { return timer_.Enabled(); }

 private:
  void Prepare();
  void Started();
  int CurrentIteration() const;
  void ReadClock();
  void Measured(const TWorkerResult& result);
  void Ended(const TTestEnd& end);

  TfrmThreads& form_;
  THistory history_;
  std::FILE* errors_;
  TClockSampler::TSource clockSource_;
  bool clockAvailable_ = false;
  std::optional<TClockSampler> sampler_;  // of the test running now
  plat::TTimer timer_{kClockTimerMs};
  std::unique_ptr<TIterationLog> log_;  // of the test running now, or the next
  TRunRecord record_;
  int completions_ = 0;
  std::string lastSaved_;
};
