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
  runsLeft = count;
  iterations = count;
  runPi = pi;
  runFib = fib;
  threadsSelected = (runFib ? 1 : 0) + (runPi ? 1 : 0);
  runsLeft = runsLeft * threadsSelected;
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
    OnTestStart({iterations, fibN, runPi, runFib});
  }
}

void TfrmThreads::RunThreads() {
  fibN = FibNAsRun(StrToInt(edN->Text()));
  if (runFib) {
    TFibThread::CheckN(fibN);  // before anything of this iteration is launched
  }
  ++iteration;
  if (runPi) {
    StartBtn->SetEnabled(false);
    piStartTime = stopWatch->Elapsed();
    workerLauncher->LaunchPi(kPiDigits, MakeEvent(this, &TfrmThreads::PiThreadDone));
    ++threadsRunning;
  }
  if (runFib) {
    StartBtn->SetEnabled(false);
    fibStartTime = stopWatch->Elapsed();
    workerLauncher->LaunchFib(fibN, MakeEvent(this, &TfrmThreads::FibThreadDone));
    ++threadsRunning;
  }
}

void TfrmThreads::PiThreadDone(TObject* Sender) {
  const long double t = stopWatch->Elapsed() - piStartTime;
  const long double reference = threadsSelected == 1 ? kPiAloneSeconds : kPiBesideFibSeconds;
  const double score = Score(reference, t);
  memoResults->Lines->Add(Format("Pi(%d), %n, %n", {kPiDigits, score, t}));
  if (OnWorkerResult) {
    OnWorkerResult({iteration, TWorkload::wlPi, kPiDigits, t, WorkerCpuSeconds(Sender), score});
  }
  CountCompletion("Total test time: %n s");
}

void TfrmThreads::FibThreadDone(TObject* Sender) {
  const long double t = stopWatch->Elapsed() - fibStartTime;
  std::optional<double> score;
  if (fibN == kScoredFibN) {
    const long double reference = threadsSelected == 1 ? kFibAloneSeconds : kFibBesidePiSeconds;
    score = Score(reference, t);
    memoResults->Lines->Add(Format("Fib(%d), %n, %n", {fibN, *score, t}));
  } else {
    memoResults->Lines->Add(Format("Fib(%d) thread time (s), %n s", {fibN, t}));
  }
  if (OnWorkerResult) {
    OnWorkerResult({iteration, TWorkload::wlFib, fibN, t, WorkerCpuSeconds(Sender), score});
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
  --runsLeft;
  if (threadsRunning != 0) {
    return;  // the other worker of this iteration still runs
  }
  if (launchFailed) {
    EndFailedTest();
  } else if (runsLeft != 0) {
    LaunchIteration();
  } else {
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
