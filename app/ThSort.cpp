// The window's handlers: start-up, and a test run with its scores and result lines.
#include "app/ThSort.h"

#include <limits>

#include "workloads/SortThds.h"

using namespace plat;

namespace {

constexpr std::int32_t kPiDigits = 15000;
// Only this n has a reference time.
constexpr std::int32_t kScoredFibN = 46;

// Seconds the reference machine took: each workload alone, each beside the other, and the
// mean iteration with both.
constexpr long double kPiAloneSeconds = 59.48L;
constexpr long double kFibAloneSeconds = 55.89L;
constexpr long double kPiBesideFibSeconds = 115.33L;
constexpr long double kFibBesidePiSeconds = 111.72L;
constexpr long double kBothThreadsSeconds = 115.33L;

// 1000 when a run takes exactly the reference time, more when it is faster. Computed in
// extended precision and shown as a double.
long double Score(long double referenceSeconds, long double seconds) {
  return static_cast<double>(referenceSeconds / seconds * 1000.0L);
}

}  // namespace

void TfrmThreads::FormCreate(TObject* /*Sender*/) {
  SetCaption(Caption() + ", Version " + "v0.11");
  stopWatch = std::make_unique<TStopWatch>();
  stopWatch->SetTimerSource(tsPerformanceCounter);
  ShowSystemInfo(*memoResults, *stopWatch);
  memoResults->Lines->Add(
      "NOTICE: This test takes one to five minutes per multithreaded iteration.");
  edN->SetText(IntToStr(46));
}

void TfrmThreads::StartBtnClick(TObject* /*Sender*/) {
  const std::int32_t count = StrToInt(edCount->Text());
  if (count < 1) {
    ShowMessage("The number of iterations must be at least 1.");
    return;
  }
  runsLeft = count;
  iterations = count;
  runPi = chkboxSort->Checked();
  runFib = chkboxFib->Checked();
  threadsSelected = (runFib ? 1 : 0) + (runPi ? 1 : 0);
  if (threadsSelected == 0) {
    ShowMessage("You need to select at least one thread.");
    return;
  }
  // The number of completions awaited must fit the counter.
  const std::int32_t mostIterations = std::numeric_limits<std::int32_t>::max() / threadsSelected;
  if (count > mostIterations) {
    ShowMessage(Format("The number of iterations must be at most %d.", {mostIterations}));
    return;
  }
  runsLeft = runsLeft * threadsSelected;
  threadsRunning = 0;
  launchFailed = false;
  memoResults->Lines->Add("**** Test Starts ****");
  memoResults->Lines->Add("Test, Score, Time(s)");
  memoResults->Lines->Add("====  =====  =======");
  stopWatch->Start();
  LaunchIteration();
}

void TfrmThreads::RunThreads() {
  fibN = StrToInt(edN->Text());
  if (fibN < 1) {
    fibN = 1;
  }
  if (runFib) {
    TFibThread::CheckN(fibN);  // before anything of this iteration is launched
  }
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

void TfrmThreads::PiThreadDone(TObject* /*Sender*/) {
  const long double t = stopWatch->Elapsed() - piStartTime;
  const long double reference = threadsSelected == 1 ? kPiAloneSeconds : kPiBesideFibSeconds;
  memoResults->Lines->Add(Format("Pi(%d), %n, %n", {kPiDigits, Score(reference, t), t}));
  CountCompletion("Total test time: %n s");
}

void TfrmThreads::FibThreadDone(TObject* /*Sender*/) {
  const long double t = stopWatch->Elapsed() - fibStartTime;
  if (fibN == kScoredFibN) {
    const long double reference = threadsSelected == 1 ? kFibAloneSeconds : kFibBesidePiSeconds;
    memoResults->Lines->Add(Format("Fib(%d), %n, %n", {fibN, Score(reference, t), t}));
  } else {
    memoResults->Lines->Add(Format("Fib(%d) thread time (s), %n s", {fibN, t}));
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
  if (threadsSelected > 1) {
    const long double mean = total / iterations;
    memoResults->Lines->Add(Format("2xThreads, %n, %n", {Score(kBothThreadsSeconds, mean), mean}));
  }
  if (iterations > 1) {
    memoResults->Lines->Add(Format(totalTimeFormat, {total}));
  }
  memoResults->Lines->Add("**** Test Ends ****");
  memoResults->Lines->Add("");
  StartBtn->SetEnabled(true);
}

// The end of a test that could not launch all its workers: no combined score, no total.
void TfrmThreads::EndFailedTest() {
  stopWatch->Stop();
  launchFailed = false;
  memoResults->Lines->Add("**** Test Ends ****");
  memoResults->Lines->Add("");
  StartBtn->SetEnabled(true);
}
