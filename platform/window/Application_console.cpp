// The application object of a program without a window: reports go to standard error, and
// the message loop waits for the workers' completions.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/system/MainThread.h"
#include "platform/window/ApplicationBackend.h"
#include "platform/window/Console.h"
#include "platform/window/Forms.h"

namespace plat {

namespace {

TApplication theApplication;
bool mainFormClosed = false;

// Set by a worker that has queued its completion; the loop sleeps until then.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
};

Wakeup& TheWakeup() {
  static Wakeup* wakeup = new Wakeup;  // never destroyed: workers may still reach it at exit
  return *wakeup;
}

std::function<void(const std::string&)>& ReportSink() {
  static std::function<void(const std::string&)> sink = [](const std::string& text) {
    // Written by length: a NUL byte inside a quoted value must not end the report early.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
  return sink;
}

void WriteReport(const std::string& text) {
  if (ReportSink()) {
    ReportSink()(text);
  }
}

}  // namespace

TApplication* Application = &theApplication;

void backend::StartWindowSystem() {}

void backend::WakeMainThread() {
  Wakeup& wakeup = TheWakeup();
  {
    std::lock_guard lock(wakeup.mutex);
    wakeup.pending = true;
  }
  wakeup.woken.notify_one();
}

int backend::RunMessageLoop() {
  RunConsoleLoop(std::chrono::milliseconds(100), [] { return !mainFormClosed; });
  return 0;
}

void backend::EndMessageLoop() {
  mainFormClosed = true;
}

void backend::ShowErrorReport(const std::string& text) {
  WriteReport(text);
}

void TApplication::ShowMainForm() {}

void ShowMessage(const std::string& text) {
  WriteReport(text);
}

void SetConsoleReportSink(std::function<void(const std::string&)> sink) {
  ReportSink() = std::move(sink);
}

void RunConsoleLoop(std::chrono::milliseconds period, const std::function<bool()>& tick) {
  Wakeup& wakeup = TheWakeup();
  while (tick()) {
    {
      std::unique_lock lock(wakeup.mutex);
      wakeup.woken.wait_for(lock, period, [&] { return wakeup.pending; });
      wakeup.pending = false;
    }
    CheckSynchronize();
  }
}

}  // namespace plat
