// The application object's parts that every window backend shares: running the creation
// handler and event handlers, and the text of an error report.
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace plat {

void TApplication::AdoptMainForm(std::unique_ptr<TForm> form) {
  mainForm_ = std::move(form);
  Dispatch(mainForm_->OnCreate, mainForm_.get());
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
