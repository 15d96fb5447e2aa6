#include <cerrno>
#include <csignal>

#include <atomic>

#include "platform/Interrupt.h"
#include "platform/InterruptFlag.h"

namespace plat {

namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM};

// Only async-signal-safe calls here: no I/O, no allocation, no locks.
void OnInterrupt(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (!gSignal.compare_exchange_strong(none, signal)) {
    // A second request: the signal stays blocked until this handler returns, and is then
    // delivered with its default action, which ends the process.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    raise(signal);
  }
  errno = savedErrno;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Neither request may interrupt the other's handler half-way through.
  for (const int signal : kCaughtSignals) {
    sigaddset(&action.sa_mask, signal);
  }
  // The workers' and the main loop's system calls resume rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : kCaughtSignals) {
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace plat
