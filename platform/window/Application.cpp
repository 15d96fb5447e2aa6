// The application object's parts that every window backend shares: start-up and shut-down,
// running the creation handler and event handlers, and the text of an error report.
#include "platform/system/MainThread.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Thread.h"
#include "platform/window/ApplicationBackend.h"
#include "platform/window/Forms.h"

namespace plat {

void TApplication::Initialize() {
  backend::StartWindowSystem();
  RefreshFormatSettings();
  // A completion handler's error is reported like any other handler's.
  SetMainThreadDispatch(
      [](const TNotifyEvent& handler, TObject* sender) { Application->Dispatch(handler, sender); });
  // Workers queue their completions; the main thread's message loop runs them.
  SetWakeMainThread(backend::WakeMainThread);
}

void TApplication::MainFormClosed() {
  // From here on no completion runs, and every worker is asked to stop.
  CloseMainThreadQueue();
  TThread::TerminateAll(std::chrono::milliseconds(0));
  backend::EndMessageLoop();
}

int TApplication::Run() {
  ShowMainForm();
  const int status = backend::RunMessageLoop();
  TThread::TerminateAll(TThread::kStopLimit);
  // The window goes while the window system is still whole; the workers never touch it.
  DestroyMainForm();
  return status;
}

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  Dispatch(mainForm_->OnCreate, mainForm_.get());
}

// The stored message, not what(): what() would end a message at a NUL byte quoted in it.
void TApplication::HandleException(const std::exception& error) {
  backend::ShowErrorReport(ErrorReportText(ErrorMessage(error)));
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("Unknown error"));
  }
}

void TApplication::Dispatch(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) {
    return;
  }
  try {
    handler(sender);
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace plat
