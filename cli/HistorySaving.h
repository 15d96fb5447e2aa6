// Saving a completed test into the run history, from the console runner and from the window
// alike: the same report as --json writes, replaced whole or not at all.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/ThSort.h"
#include "cli/ConsoleRun.h"
#include "cli/History.h"
#include "cli/JsonReport.h"

// Writes the report as the history's next run. False, with the reason in `error`, when it
// cannot; the caller's test is not affected either way. `savedPath`: where it went.
bool SaveToHistory(const THistory& history, const TCliOptions& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error);

// The window's part: every test that ends completely is saved, with its times per iteration;
// the window's lines do not change. A history that cannot be written costs one line on
// `errors`. Attach it once, after the window exists.
class THistoryRecorder {
 public:
  THistoryRecorder(TfrmThreads& form, THistory history, std::FILE* errors = stderr);
  THistoryRecorder(const THistoryRecorder&) = delete;
  THistoryRecorder& operator=(const THistoryRecorder&) = delete;

  // The path of the last run saved, empty before the first.
  const std::string& LastSaved() const { return lastSaved_; }

 private:
  void Prepare();
  void Measured(const TWorkerResult& result);
  void Ended(const TTestEnd& end);

  TfrmThreads& form_;
  THistory history_;
  std::FILE* errors_;
  std::unique_ptr<TIterationLog> log_;  // of the test running now, or the next
  TRunRecord record_;
  int completions_ = 0;
  std::string lastSaved_;
};
