// The application object of a program without a window: reports go to standard error, and
// the message loop waits for the workers' completions.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/Console.h"
#include "platform/Forms.h"
#include "platform/MainThread.h"
#include "platform/SysUtils.h"
#include "platform/Thread.h"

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
    std::fprintf(stderr, "%s\n", text.c_str());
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

void TApplication::Initialize() {
  RefreshFormatSettings();
  // A completion handler's error is reported like any other handler's.
  SetMainThreadDispatch(
      [](const TNotifyEvent& handler, TObject* sender) { Application->Dispatch(handler, sender); });
  SetWakeMainThread([] {
    Wakeup& wakeup = TheWakeup();
    {
      std::lock_guard lock(wakeup.mutex);
      wakeup.pending = true;
    }
    wakeup.woken.notify_one();
  });
}

void TApplication::ShowMainForm() {}

int TApplication::Run() {
  RunConsoleLoop(std::chrono::milliseconds(100), [] { return !mainFormClosed; });
  TThread::TerminateAll(std::chrono::milliseconds(400));
  return 0;
}

void TApplication::MainFormClosed() {
  mainFormClosed = true;
  CloseMainThreadQueue();
  TThread::TerminateAll(std::chrono::milliseconds(0));
}

void TApplication::HandleException(const std::exception& error) {
  WriteReport(ErrorReportText(error.what()));
}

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
