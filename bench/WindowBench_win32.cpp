// Where the native window's time goes between starting a worker and its completion handler
// reading the stopwatch. Run it by hand, under Windows or Wine, with a display:
//   tandrel_window_bench [iterations]
//
// window_test     the window's own test, Fib(5) for the given iterations, as a user runs it:
//                 the times it reports (median, and how many read 0.01 s or more) and the
//                 wall time per iteration
// handoff/...     a stand-in worker running the same Fib(5) with the same stack, launched from
//                 its predecessor's handler as the window launches the next iteration, split
//                 into launch to Execute beginning (start), Execute, Execute ending to the
//                 handler running (handoff), and the handler adding its line (line). "bare"
//                 adds nothing in the handler; "line" adds a result line to the results area
//                 first, as the window's handler does; "hidden" does so with the window
//                 hidden, so that nothing is drawn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/ThSort.h"
#include "bench/Kernels.h"
#include "platform/system/Thread.h"
#include "platform/window/Forms.h"

// After the program's headers: windows.h defines names of theirs (ReadTimeStampCounter) as
// macros.
#include <windows.h>

#include "platform/window/FormsPeers_win32.h"
#include "platform/window/MessageLoop_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> samples) {
  if (samples.empty()) {
    return 0.0;
  }
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double Mean(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double sample : samples) {
    sum += sample;
  }
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

// Serves the main thread's messages until `done` holds.
template <class Done>
void ServeUntil(Done done) {
  while (!done()) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      std::fputs("the message loop ended\n", stderr);
      std::exit(EXIT_FAILURE);
    }
    plat::DispatchWindowMessage(msg);
  }
}

void WindowTest(int iterations) {
  std::vector<double> reported;
  std::vector<Clock::time_point> handled;
  bool ended = false;
  frmThreads->OnWorkerResult = [&](const TWorkerResult& result) {
    handled.push_back(Clock::now());
    reported.push_back(static_cast<double>(result.seconds) * 1e3);
  };
  frmThreads->OnTestEnd = [&](const TTestEnd&) { ended = true; };
  frmThreads->edCount->SetText(std::to_string(iterations));
  frmThreads->edN->SetText("5");
  frmThreads->chkboxSort->SetChecked(false);
  frmThreads->chkboxFib->SetChecked(true);
  const Clock::time_point began = Clock::now();
  SendMessageW(plat::FindControl(*frmThreads, "StartBtn"), BM_CLICK, 0, 0);
  ServeUntil([&] { return ended; });
  const double wall = Ms(Clock::now() - began);
  const auto slow =
      std::count_if(reported.begin(), reported.end(), [](double ms) { return ms >= 5.0; });
  std::printf(
      "window_test      reported median %6.2f ms, %3d of %zu read 0.01 s or more;"
      " wall %6.2f ms per iteration\n",
      Median(reported), static_cast<int>(slow), reported.size(),
      wall / static_cast<double>(reported.size()));
}

struct Stamps {
  Clock::time_point launched, began, ended, handled, added;
};

class TStampedFib final : public plat::TThread {
 public:
  TStampedFib(Stamps& stamps, plat::TNotifyEvent onTerminate) : stamps_(stamps) {
    FreeOnTerminate = true;
    OnTerminate = std::move(onTerminate);
    stamps_.launched = Clock::now();
    Start(bench::FibKernel::StackBytes(5));  // last: the thread sees a complete worker
  }

 protected:
  void Execute() override {
    stamps_.began = Clock::now();
    bench::FibKernel::Run(5, TerminatedFlag());
    stamps_.ended = Clock::now();
  }

 private:
  Stamps& stamps_;
};

void Handoff(const char* name, int iterations, bool addLine) {
  std::vector<Stamps> stamps(static_cast<std::size_t>(iterations));
  int next = 0;
  plat::TNotifyEvent handler;
  auto launch = [&] { new TStampedFib(stamps[static_cast<std::size_t>(next)], handler); };
  handler = [&](plat::TObject*) {
    stamps[static_cast<std::size_t>(next)].handled = Clock::now();
    if (addLine) {
      frmThreads->memoResults->Lines->Add("Fib(5) thread time (s), 0.00 s");
    }
    stamps[static_cast<std::size_t>(next)].added = Clock::now();
    if (++next < iterations) {
      launch();
    }
  };
  launch();
  ServeUntil([&] { return next == iterations; });
  plat::TThread::TerminateAll(std::chrono::seconds(5));
  std::vector<double> start, run, handoff, line, total;
  for (const Stamps& s : stamps) {
    start.push_back(Ms(s.began - s.launched));
    run.push_back(Ms(s.ended - s.began));
    handoff.push_back(Ms(s.handled - s.ended));
    line.push_back(Ms(s.added - s.handled));
    total.push_back(Ms(s.handled - s.launched));
  }
  std::printf(
      "handoff/%-7s start %6.3f ms, Execute %6.3f ms, handoff %6.3f ms, line %6.3f ms"
      " (mean %6.3f ms), total %6.3f ms (medians)\n",
      name, Median(start), Median(run), Median(handoff), Median(line), Mean(line), Median(total));
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  plat::Application->Initialize();
  plat::Application->Title = "MIRELT Tandrel Threads Benchmark";
  plat::Application->CreateForm(frmThreads);
  plat::Application->ShowMainForm();
  plat::ProcessPendingMessages();
  Handoff("bare", iterations, false);
  Handoff("line", iterations, true);
  // The same with the window hidden: the line is added but nothing is drawn.
  ShowWindow(plat::MainWindowHandle(), SW_HIDE);
  Handoff("hidden", iterations, true);
  ShowWindow(plat::MainWindowHandle(), SW_SHOW);
  WindowTest(iterations);
  plat::Application->DestroyMainForm();
  return 0;
}
