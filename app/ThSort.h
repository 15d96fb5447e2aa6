// TfrmThreads: the program's one window, its controls, and the state of a running test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TestRecords.h"
#include "app/WorkerLauncher.h"
#include "common/MIRELT_Common.h"
#include "platform/window/Forms.h"
#include "workloads/SortThds.h"

class TfrmThreads : public plat::TForm {
 public:
  // Builds the window and its controls from the stored description.
  TfrmThreads();

  // Creation handler: version in the caption, the stopwatch, the system report, defaults.
  void FormCreate(plat::TObject* Sender);

  // "Run Threads": starts a test of `iterations` iterations of the ticked workloads.
  void StartBtnClick(plat::TObject* Sender);
  // Launches one iteration's workers.
  void RunThreads();
  // Completion handlers of the worker launched `slot`th in its iteration: write the worker's
  // line, then go on with the test or end it.
  void PiThreadDone(std::size_t slot, plat::TObject* Sender);
  void FibThreadDone(std::size_t slot, plat::TObject* Sender);

  plat::TButton* StartBtn;
  plat::TEdit* edCount;
  plat::TCheckBox* chkboxSort;
  plat::TCheckBox* chkboxFib;
  plat::TEdit* edN;
  plat::TMemo* memoResults;
  plat::TLabel* Label1;
  plat::TPanel* Panel1;

  // State of the current test, on the main thread only.
  // Each worker's start reading, by its place in the iteration's launches.
  std::vector<long double> startTimes;
  std::int32_t threadsRunning = 0;
  std::int32_t runsLeft = 0;
  std::int32_t iterations = 0;
  // The iteration launched last, from 1: each completion is of it, since every worker of an
  // iteration completes before the next is launched.
  std::int32_t iteration = 0;
  std::int32_t fibN = 0;
  std::int32_t threadsSelected = 0;
  std::unique_ptr<TStopWatch> stopWatch;
  // The ticks as they were when the test started; they hold for every iteration.
  bool runPi = false;
  bool runFib = false;
  // A launch failed: the test ends once the workers still running have been handled.
  bool launchFailed = false;

  // Where the workers come from; tests replace it.
  TWorkerLauncher* workerLauncher = &ThreadLauncher();
  // What the console runner asks beyond the default test, read when a test starts; the window
  // leaves them as they are. The workers of each workload an iteration launches at once (the Pi
  // workers first); each worker's orders by its place in the iteration's launches (none: the
  // default); whether each result says where its worker ran; and, asked after each iteration
  // with iterations left, whether the test goes on (false ends it there, complete).
  std::int32_t piCopies = 1;
  std::int32_t fibCopies = 1;
  std::vector<TWorkerOrders> workerOrders;
  bool recordWorkerSites = false;
  std::function<bool()> ContinueTest;
  // For programs that report more than the lines: told of a test's start, with its settings,
  // once its first iteration's workers run, of each result after its line is written, and of
  // the test's end after its last line.
  std::function<void(const TTestSettings&)> OnTestStart;
  std::function<void(const TWorkerResult&)> OnWorkerResult;
  std::function<void(const TTestEnd&)> OnTestEnd;

 private:
  void LaunchIteration();
  void Launch(TWorkload workload, std::int32_t argument, std::size_t slot);
  TWorkerResult Completed(TWorkload workload, std::int32_t argument, std::size_t slot,
                          long double seconds, std::optional<double> score, plat::TObject* sender);
  void CountCompletion(const char* totalTimeFormat);
  void EndTest(const char* totalTimeFormat);
  void EndFailedTest();
};

extern TfrmThreads* frmThreads;
