// One test of the console runner: the window's own form, run through the window layer's
// console backend, so that every line it prints is the line the window would hold.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/ThSort.h"
#include "app/WorkerLauncher.h"
#include "cli/CliOptions.h"
#include "cli/LiveDisplay.h"

// Everything a test measured, in the order it was measured.
struct TRunRecord {
  struct Completion {
    int iteration;  // from 1
    TWorkerResult result;
  };
  std::vector<Completion> completions;
  std::optional<TTestEnd> end;
  bool interrupted = false;
  std::vector<std::string> errors;  // error reports and messages written during the run
};

class TConsoleRun {
 public:
  // `launcher` starts the workers: the program's threads unless a test supplies others.
  explicit TConsoleRun(TCliOptions options, TWorkerLauncher& launcher = ThreadLauncher());
  ~TConsoleRun();
  TConsoleRun(const TConsoleRun&) = delete;
  TConsoleRun& operator=(const TConsoleRun&) = delete;

  // Writes the system report, fills in the settings and presses "Run Threads". False when no
  // test started (an error report says why).
  bool Start();

  // One turn of the message loop: handles an interruption, redraws the live display. True
  // while the test runs.
  bool Tick();

  // After the test: the summary, the JSON document; returns the exit status.
  int Finish();

  const TRunRecord& Record() const { return record_; }
  // Every line written to standard output, in order (also when --quiet kept them back).
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  class RecordingLauncher;

  void Out(const std::string& line);
  void WriteSummary();
  bool WriteJson();
  bool TestRunning() const;

  TCliOptions options_;
  TWorkerLauncher& launcher_;
  std::unique_ptr<RecordingLauncher> recorder_;
  TLiveDisplay display_;
  TRunRecord record_;
  std::vector<std::string> lines_;
  bool started_ = false;
};

// The whole console program after its options were read: runs the test to its end or to an
// interruption and returns the exit status (0, 1 after an error, 130 when interrupted).
int RunConsoleBenchmark(const TCliOptions& options);
