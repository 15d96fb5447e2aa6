// The window's handlers: start-up, and a test run with its scores and result lines.
#include "app/ThSort.h"

#include "app/Scoring.h"
#include "app/TestSettings.h"
#include "platform/system/ProgramFacts.h"
#include "workloads/SortThds.h"

using namespace plat;

namespace {

// Read after the stopwatch, so that it costs the worker's time nothing.
std::optional<long double> WorkerCpuSeconds(TObject* sender) {
  const auto* worker = dynamic_cast<const TWorkerCpuTime*>(sender);
  return worker != nullptr ? worker->CpuSeconds() : std::nullopt;
}

}  // namespace

void TfrmThreads::FormCreate(TObject* /*Sender*/) {
  SetCaption(Caption() + ", Version " + kProgramVersion);
  stopWatch = std::make_unique<TStopWatch>();
  stopWatch->SetTimerSource(tsPerformanceCounter);
  ShowSystemInfo(*memoResults, *stopWatch);
  memoResults->Lines->Add(
      "NOTICE: This test takes one to five minutes per multithreaded iteration.");
  edN->SetText(IntToStr(kDefaultFibN));
}

void TfrmThreads::StartBtnClick(TObject* /*Sender*/) {
  const std::int32_t count = StrToInt(edCount->Text());
  const bool pi = chkboxSort->Checked();
  const bool fib = chkboxFib->Checked();
  if (const auto refusal = RefuseTestSettings(count, (fib ? 1 : 0) + (pi ? 1 : 0))) {
    ShowMessage(*refusal);
    return;
  }
  // Counted in iterations: with many workers each, a count of workers could overflow.
  runsLeft = count;
  iterations = count;
  runPi = pi;
  runFib = fib;
  threadsSelected = (runFib ? 1 : 0) + (runPi ? 1 : 0);
  threadsRunning = 0;
  iteration = 0;
  launchFailed = false;
  memoResults->Lines->Add("**** Test Starts ****");
  memoResults->Lines->Add("Test, Score, Time(s)");
  memoResults->Lines->Add("====  =====  =======");
  stopWatch->Start();
  LaunchIteration();
  // Not before: a launch that fails at once ends the test (or leaves the window as it was)
  // by throwing, and a start told then would have no end.
  if (OnTestStart) {
    TTestSettings settings{iterations, fibN, runPi, runFib};
    settings.piCopies = piCopies;
    settings.fibCopies = fibCopies;
    OnTestStart(settings);
  }
}

void TfrmThreads::RunThreads() {
  fibN = FibNAsRun(StrToInt(edN->Text()));
  if (runFib) {
    TFibThread::CheckN(fibN);  // before anything of this iteration is launched
  }
  ++iteration;
  const std::int32_t pis = runPi ? piCopies : 0;
  const std::int32_t fibs = runFib ? fibCopies : 0;
  startTimes.assign(static_cast<std::size_t>(pis + fibs), 0.0L);
  std::size_t slot = 0;
  for (std::int32_t copy = 0; copy < pis; ++copy, ++slot) {
    Launch(TWorkload::wlPi, kPiDigits, slot);
  }
  for (std::int32_t copy = 0; copy < fibs; ++copy, ++slot) {
    Launch(TWorkload::wlFib, fibN, slot);
  }
}

// Each worker is timed on its own: its start reading just before it is created, its end
// reading first thing in its completion handler.
void TfrmThreads::Launch(TWorkload workload, std::int32_t argument, std::size_t slot) {
  const TWorkerOrders orders = slot < workerOrders.size() ? workerOrders[slot] : TWorkerOrders{};
  StartBtn->SetEnabled(false);
  startTimes[slot] = stopWatch->Elapsed();
  if (workload == TWorkload::wlPi) {
    workerLauncher->Launch(workload, argument, orders,
                           [this, slot](TObject* sender) { PiThreadDone(slot, sender); });
  } else {
    workerLauncher->Launch(workload, argument, orders,
                           [this, slot](TObject* sender) { FibThreadDone(slot, sender); });
  }
  ++threadsRunning;
}

// Read after the stopwatch, so that none of it counts in the worker's time.
TWorkerResult TfrmThreads::Completed(TWorkload workload, std::int32_t argument, std::size_t slot,
                                     long double seconds, std::optional<double> score,
                                     TObject* sender) {
  const std::size_t firstOfWorkload =
      workload == TWorkload::wlFib && runPi ? static_cast<std::size_t>(piCopies) : 0;
  TWorkerResult result{iteration, workload, argument, seconds, WorkerCpuSeconds(sender), score};
  result.copy = static_cast<int>(slot - firstOfWorkload) + 1;
  if (const auto* site = dynamic_cast<const TWorkerSite*>(sender);
      site != nullptr && recordWorkerSites) {
    result.site =
        TWorkerSiteRecord{site->PinnedTo(), site->StartedOn(), site->EndedOn(), site->FullSpeed()};
  }
  if (auto* output = dynamic_cast<TWorkerOutput*>(sender)) {
    if (workload == TWorkload::wlFib) {
      result.fibValue = output->FibValue();
    } else {
      result.piDigits = output->TakePiDigits();
    }
  }
  return result;
}

void TfrmThreads::PiThreadDone(std::size_t slot, TObject* Sender) {
  const long double t = stopWatch->Elapsed() - startTimes[slot];
  const long double reference = threadsSelected == 1 ? kPiAloneSeconds : kPiBesideFibSeconds;
  const double score = Score(reference, t);
  memoResults->Lines->Add(Format("Pi(%d), %n, %n", {kPiDigits, score, t}));
  if (OnWorkerResult) {
    OnWorkerResult(Completed(TWorkload::wlPi, kPiDigits, slot, t, score, Sender));
  }
  CountCompletion("Total test time: %n s");
}

void TfrmThreads::FibThreadDone(std::size_t slot, TObject* Sender) {
  const long double t = stopWatch->Elapsed() - startTimes[slot];
  std::optional<double> score;
  if (fibN == kScoredFibN) {
    const long double reference = threadsSelected == 1 ? kFibAloneSeconds : kFibBesidePiSeconds;
    score = Score(reference, t);
    memoResults->Lines->Add(Format("Fib(%d), %n, %n", {fibN, *score, t}));
  } else {
    memoResults->Lines->Add(Format("Fib(%d) thread time (s), %n s", {fibN, t}));
  }
  if (OnWorkerResult) {
    OnWorkerResult(Completed(TWorkload::wlFib, fibN, slot, t, score, Sender));
  }
  CountCompletion("Total test time: %n");
}

// Launches an iteration. When a launch fails the test cannot go on: it ends as soon as the
// workers already running have been handled, or at once when none runs. A failure before a
// test has launched anything (n not a number) leaves the window as it was.
void TfrmThreads::LaunchIteration() {
  try {
    RunThreads();
  } catch (...) {
    if (threadsRunning > 0) {
      launchFailed = true;
    } else if (!StartBtn->Enabled()) {
      EndFailedTest();
    }
    throw;
  }
}

void TfrmThreads::CountCompletion(const char* totalTimeFormat) {
  --threadsRunning;
  if (threadsRunning != 0) {
    return;  // another worker of this iteration still runs
  }
  --runsLeft;
  if (launchFailed) {
    EndFailedTest();
  } else if (runsLeft != 0 && (!ContinueTest || ContinueTest())) {
    LaunchIteration();
  } else {
    // A test told to stop early is complete with the iterations it ran.
    iterations = iteration;
    EndTest(totalTimeFormat);
  }
}

void TfrmThreads::EndTest(const char* totalTimeFormat) {
  const long double total = stopWatch->Stop();
  TTestEnd end{true, total, std::nullopt, std::nullopt};
  if (threadsSelected > 1) {
    const long double mean = total / iterations;
    end.combinedScore = Score(kBothThreadsSeconds, mean);
    end.meanSeconds = mean;
    memoResults->Lines->Add(Format("2xThreads, %n, %n", {*end.combinedScore, mean}));
  }
  if (iterations > 1) {
    memoResults->Lines->Add(Format(totalTimeFormat, {total}));
  }
  memoResults->Lines->Add("**** Test Ends ****");
  memoResults->Lines->Add("");
  StartBtn->SetEnabled(true);
  if (OnTestEnd) {
    OnTestEnd(end);
  }
}

// The end of a test that could not launch all its workers: no combined score, no total.
void TfrmThreads::EndFailedTest() {
  const long double total = stopWatch->Stop();
  launchFailed = false;
  memoResults->Lines->Add("**** Test Ends ****");
  memoResults->Lines->Add("");
  StartBtn->SetEnabled(true);
  if (OnTestEnd) {
    OnTestEnd({false, total, std::nullopt, std::nullopt});
  }
}
