// The interrupt flag the handlers of each platform set. Internal to the interrupt service.
#pragma once

#include <atomic>

namespace plat {

// The first interrupt's signal number, 0 when none arrived. Written from a signal handler,
// so it must not hide a lock.
extern std::atomic<int> gSignal;
static_assert(std::atomic<int>::is_always_lock_free);

// The guarded temporary files: the name is read by signal handlers while `state` says ready.
struct TGuardedFile {
  static constexpr int kFree = 0, kWriting = 1, kReady = 2;
  std::atomic<int> state{kFree};
  char name[4096];
};
constexpr int kGuardedFiles = 4;
extern TGuardedFile gGuardedFiles[kGuardedFiles];

// Each system's part: makes the signals that end the program remove the guarded files first.
void InstallTemporaryFileRemoval();
// Async-signal-safe: removes every guarded file.
void RemoveGuardedFiles();

}  // namespace plat
