#include <cerrno>
#include <csignal>

#include <unistd.h>

#include <atomic>

#include "platform/system/Interrupt.h"
#include "platform/system/InterruptFlag.h"

namespace plat {

namespace {

// SIGHUP too: a closed terminal or a hang-up from a job controller ends the run as a termination
// request does, with the report written, instead of killing it with its temporary files.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ends the program by `signal` as if no handler were there: the signal stays blocked until the
// running handler returns, and is then delivered with its default action.
void EndBySignal(int signal) {
  RemoveGuardedFiles();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  raise(signal);
}

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  EndBySignal(signal);
  errno = savedErrno;
}

// Only async-signal-safe calls here: no I/O, no allocation, no locks.
void OnInterrupt(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (!gSignal.compare_exchange_strong(none, signal)) {
    EndBySignal(signal);  // a second request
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

void RemoveGuardedFiles() {
  for (TGuardedFile& file : gGuardedFiles) {
    if (file.state.load() == TGuardedFile::kReady) {
      unlink(file.name);
    }
  }
}

void InstallTemporaryFileRemoval() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) {
    return;
  }
  // SIGQUIT ends the program with a core dump wherever it comes from; the others only where
  // no handler of ours catches them (the interrupt handler removes the files itself when a
  // second request ends the program), and none that was set to be ignored.
  for (const int signal : {SIGQUIT, SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace plat
