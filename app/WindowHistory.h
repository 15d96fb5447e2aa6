// The window's run history: every test that ends completely is saved, with its times per
// iteration and the processors' clock during it, as the console runner saves its runs; the
// window's lines do not change. A history that cannot be written costs one line on `errors`.
// Attach it once, after the window exists.
//
// The clock is read as the console runner reads it, on the main thread, which only waits while
// the workers run: a timer calls it from the message loop from a test's start to its end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/ThSort.h"
#include "platform/window/Forms.h"
#include "reports/ClockSampler.h"
#include "reports/History.h"
#include "reports/MachineFacts.h"
#include "reports/RunRecorder.h"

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
  void Started(const TTestSettings& settings);
  void ReadClock();
  void Ended(const TTestEnd& end);

  TfrmThreads& form_;
  THistory history_;
  std::FILE* errors_;
  // The processor and system, read once the window measured the clock at its start.
  TMachineFacts machine_;
  TClockSampler::TSource clockSource_;
  bool clockAvailable_ = false;
  plat::TTimer timer_{kClockTimerMs};
  std::unique_ptr<TRunRecorder> run_;  // of the test running now, or the next
  bool running_ = false;               // from the test's start to its end
  std::string lastSaved_;
};
