#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/system/Interrupt.h"
#include "platform/system/InterruptFlag.h"
#include "platform/system/Interrupt_win32.h"

namespace plat {

namespace {

// After the console closes (or the user logs off, or the system shuts down) the process is
// terminated as soon as the handler returns, so the handler holds on for this long to let the
// main loop stop the workers and write its report; the program's exit ends the wait early.
constexpr DWORD kCloseGraceMilliseconds = 5000;

int SignalFor(DWORD controlType) {
  switch (controlType) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    default:  // CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      return SIGTERM;
  }
}

std::atomic<bool> gInstalled{false};

}  // namespace

// Runs on a thread the system starts for each control event.
BOOL WINAPI OnConsoleControlEvent(DWORD controlType) {
  const int signal = SignalFor(controlType);
  int none = 0;
  if (!gSignal.compare_exchange_strong(none, signal)) {
    return FALSE;  // a second request: the default handler ends the process at once
  }
  if (signal == SIGTERM) {
    ::Sleep(kCloseGraceMilliseconds);
  }
  return TRUE;
}

void InstallInterruptHandler() {
  // Once only: the system keeps every registration, and each would need its own removal.
  if (!gInstalled.exchange(true)) {
    ::SetConsoleCtrlHandler(OnConsoleControlEvent, TRUE);
  }
}

// A console's second Ctrl-C ends the process through the system's default handler, and an
// open temporary file cannot be deleted from here: it is removed in the ordinary way only.
void InstallTemporaryFileRemoval() {}
void RemoveGuardedFiles() {}

}  // namespace plat
