// Where the native window's time goes between starting a worker and its completion handler
// reading the stopwatch. Run it by hand, under Windows or Wine, with a display:
//   tandrel_window_bench [iterations [tests|once]]   ("tests": only the tests below, three
//   rounds; "once": one round; bench/window-vs-console.sh sets them beside the console runner)
//
// window_test     the window's own test, Fib(5) for the given iterations, as a user runs it:
//                 the times it reports (median, and how many read 0.00 s), the total test
//                 time it reports, and what the main thread did inside the timed intervals:
//                 the messages other than completions it handled there, by kind, with their
//                 count and time in all. "/history" runs it with the run history attached, as
//                 the program does: its clock-sampling timer ticks during the test.
// console_test    the same test with the main thread waiting as the console runner's does
//                 (a condition variable, no window messages at all), in the same process,
//                 so that both see the same thread start
// handoff/...     a stand-in worker running the same Fib(5) with the same stack, launched from
//                 its predecessor's handler as the window launches the next iteration, split
//                 into launch to Execute beginning (start), Execute, Execute ending to the
//                 handler running (handoff), and the handler adding its line (line). "bare"
//                 adds nothing in the handler; "line" adds a result line to the results area
//                 first, as the window's handler does; "hidden" does so with the window
//                 hidden, so that nothing is drawn. "console" is "bare" with the main thread
//                 waiting as the console runner's does.
// clock_read      one reading of the processors' clock, as the sampling timer takes it
// draw_lines      one drawing of the results area with its frame and scroll bar, as a
//                 deferred draw does it
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/ThSort.h"
#include "app/WindowHistory.h"
#include "bench/Kernels.h"
#include "platform/system/MainThread.h"
#include "platform/system/ProcessorClock.h"
#include "platform/system/Thread.h"
#include "platform/window/ApplicationBackend.h"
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

// What the main thread spent on messages other than completions, by kind.
struct MessageCost {
  int count = 0;
  double ms = 0.0;
};
std::map<std::string, MessageCost> messageCosts;

std::string ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  std::string narrow;
  for (const wchar_t* c = name; *c != 0; ++c) {
    narrow += static_cast<char>(*c);
  }
  const auto* control = plat::FindControl(*frmThreads, "memoResults") == hwnd ? "memo" : "";
  return narrow + (*control != 0 ? " memo" : "");
}

std::string MessageKind(const MSG& msg) {
  switch (msg.message) {
    case WM_TIMER:
      return msg.hwnd == nullptr ? "timer(thread)" : "timer(window)";
    case WM_PAINT:
      return "paint(" + ClassOf(msg.hwnd) + ")";
    case 0x118:  // the system's own timer: the caret's blinking
      return "caret(" + ClassOf(msg.hwnd) + ")";
    default:
      return "message " + std::to_string(msg.message);
  }
}

// The completion's message, posted to the main thread's hidden window.
constexpr UINT kCompletionMessage = WM_APP + 1;

// Serves the main thread's messages until `done` holds, timing every message that is not a
// completion: in a test of one worker, the main thread handles those only while the worker's
// interval is being timed.
template <class Done>
void ServeUntil(Done done) {
  while (!done()) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      std::fputs("the message loop ended\n", stderr);
      std::exit(EXIT_FAILURE);
    }
    if (msg.message == kCompletionMessage) {
      plat::DispatchWindowMessage(msg);
      continue;
    }
    const Clock::time_point began = Clock::now();
    const std::string kind = MessageKind(msg);
    plat::DispatchWindowMessage(msg);
    MessageCost& cost = messageCosts[kind];
    ++cost.count;
    cost.ms += Ms(Clock::now() - began);
  }
}

// Serves completions as the console runner does: the main thread sleeps on a condition
// variable that a worker's completion sets, and handles no window message.
struct ConsoleWakeup {
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
};

ConsoleWakeup& TheConsoleWakeup() {
  static ConsoleWakeup* wakeup = new ConsoleWakeup;  // workers may reach it until they end
  return *wakeup;
}

template <class Done>
void ServeLikeTheConsole(Done done) {
  ConsoleWakeup& wakeup = TheConsoleWakeup();
  plat::SetWakeMainThread([&wakeup] {
    {
      std::lock_guard lock(wakeup.mutex);
      wakeup.pending = true;
    }
    wakeup.woken.notify_one();
  });
  while (!done()) {
    {
      std::unique_lock lock(wakeup.mutex);
      wakeup.woken.wait_for(lock, std::chrono::milliseconds(100), [&] { return wakeup.pending; });
      wakeup.pending = false;
    }
    plat::CheckSynchronize();
  }
  plat::SetWakeMainThread(plat::backend::WakeMainThread);
}

enum class Serve { Window, Console };

void WindowTest(const char* name, int iterations, Serve serve) {
  std::vector<double> reported;
  long double total = 0.0L;
  bool ended = false;
  const auto onResult = frmThreads->OnWorkerResult;
  const auto onEnd = frmThreads->OnTestEnd;
  frmThreads->OnWorkerResult = [&](const TWorkerResult& result) {
    reported.push_back(static_cast<double>(result.seconds) * 1e3);
    if (onResult) {
      onResult(result);
    }
  };
  frmThreads->OnTestEnd = [&](const TTestEnd& end) {
    total = end.totalSeconds;
    ended = true;
    if (onEnd) {
      onEnd(end);
    }
  };
  frmThreads->edCount->SetText(std::to_string(iterations));
  frmThreads->edN->SetText("5");
  frmThreads->chkboxSort->SetChecked(false);
  frmThreads->chkboxFib->SetChecked(true);
  messageCosts.clear();
  const Clock::time_point began = Clock::now();
  if (serve == Serve::Window) {
    SendMessageW(plat::FindControl(*frmThreads, "StartBtn"), BM_CLICK, 0, 0);
    ServeUntil([&] { return ended; });
  } else {
    frmThreads->StartBtnClick(nullptr);
    ServeLikeTheConsole([&] { return ended; });
  }
  const double wall = Ms(Clock::now() - began);
  frmThreads->OnWorkerResult = onResult;
  frmThreads->OnTestEnd = onEnd;
  double inside = 0.0;
  for (const auto& entry : messageCosts) {
    inside += entry.second.ms;
  }
  // A line reads 0.00 s below 5 ms.
  const auto zero =
      std::count_if(reported.begin(), reported.end(), [](double ms) { return ms < 5.0; });
  std::printf(
      "%-16s reported median %6.2f ms, %3d of %zu read 0.00 s; total test time %.3f s;"
      " wall %6.2f ms per iteration; own work inside the intervals %6.3f ms per iteration\n",
      name, Median(reported), static_cast<int>(zero), reported.size(), static_cast<double>(total),
      wall / static_cast<double>(reported.size()), inside / static_cast<double>(reported.size()));
  for (const auto& [kind, cost] : messageCosts) {
    std::printf("%-16s   inside the intervals: %-14s %4d, %8.3f ms in all, %6.3f ms each\n", "",
                kind.c_str(), cost.count, cost.ms, cost.ms / std::max(cost.count, 1));
  }
}

// The window's test with the run history attached, as the program has it, saving into a
// folder of its own that is removed afterwards.
void WindowTestWithHistory(const char* name, int iterations, Serve serve) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tandrel-window-bench-" + std::to_string(GetCurrentProcessId()));
  {
    const THistoryRecorder history(*frmThreads, THistory(folder.string()));
    WindowTest(name, iterations, serve);
  }
  frmThreads->OnTestStart = nullptr;
  frmThreads->OnWorkerResult = nullptr;
  frmThreads->OnTestEnd = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void ClockRead(int reads) {
  const plat::TProcessorClock clock;
  std::vector<double> samples;
  for (int i = 0; i < reads; ++i) {
    const Clock::time_point began = Clock::now();
    (void)clock.Read();
    samples.push_back(Ms(Clock::now() - began));
  }
  std::printf("clock_read       median %6.3f ms, mean %6.3f ms, worst %6.3f ms\n", Median(samples),
              Mean(samples), *std::max_element(samples.begin(), samples.end()));
}

void DrawLines(const char* name, int draws, UINT flags) {
  HWND memo = plat::FindControl(*frmThreads, "memoResults");
  std::vector<double> samples;
  for (int i = 0; i < draws; ++i) {
    const Clock::time_point began = Clock::now();
    RedrawWindow(memo, nullptr, nullptr, flags);
    samples.push_back(Ms(Clock::now() - began));
  }
  std::printf("%-16s median %6.3f ms, mean %6.3f ms, worst %6.3f ms\n", name, Median(samples),
              Mean(samples), *std::max_element(samples.begin(), samples.end()));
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

void Handoff(const char* name, int iterations, bool addLine, Serve serve = Serve::Window) {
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
  if (serve == Serve::Window) {
    ServeUntil([&] { return next == iterations; });
  } else {
    ServeLikeTheConsole([&] { return next == iterations; });
  }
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
  // "tests" as second argument: only the tests, the window's and the console's alternately,
  // three rounds; "once": one round of them.
  const std::string mode = argc > 2 ? argv[2] : "";
  const bool testsOnly = mode == "tests" || mode == "once";
  const int rounds = mode == "tests" ? 3 : 1;
  plat::Application->Initialize();
  plat::Application->Title = "MIRELT Tandrel Threads Benchmark";
  plat::Application->CreateForm(frmThreads);
  plat::Application->ShowMainForm();
  plat::ProcessPendingMessages();
  if (!testsOnly) {
    ClockRead(iterations);
    for (int i = 0; i < 100; ++i) {
      frmThreads->memoResults->Lines->Add("Fib(5) thread time (s), 0.00 s");
    }
    plat::ProcessPendingMessages();
    DrawLines("draw_lines", std::min(iterations, 20),
              RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    DrawLines("draw/client", std::min(iterations, 20), RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    DrawLines("draw/noerase", std::min(iterations, 20), RDW_INVALIDATE | RDW_UPDATENOW);
    DrawLines("draw/frame", std::min(iterations, 20),
              RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
    Handoff("bare", iterations, false);
    Handoff("console", iterations, false, Serve::Console);
    Handoff("line", iterations, true);
    // The same with the window hidden: the line is added but nothing is drawn.
    ShowWindow(plat::MainWindowHandle(), SW_HIDE);
    Handoff("hidden", iterations, true);
    ShowWindow(plat::MainWindowHandle(), SW_SHOW);
  }
  for (int round = 0; round < rounds; ++round) {
    WindowTest("window_test", iterations, Serve::Window);
    WindowTestWithHistory("window_test/hist", iterations, Serve::Window);
    WindowTest("console_test", iterations, Serve::Console);
    plat::ProcessPendingMessages();
  }
  plat::Application->DestroyMainForm();
  return 0;
}
