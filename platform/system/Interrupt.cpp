#include "platform/system/Interrupt.h"

#include "platform/system/InterruptFlag.h"

#include <cstring>

namespace plat {

std::atomic<int> gSignal{0};

bool InterruptRequested() {
  return gSignal.load() != 0;
}

int InterruptSignal() {
  return gSignal.load();
}

void RequestInterrupt(int signal) {
  int none = 0;
  gSignal.compare_exchange_strong(none, signal);
}

void ClearInterrupt() {
  gSignal.store(0);
}

TGuardedFile gGuardedFiles[kGuardedFiles];

int GuardTemporaryFile(const std::string& path) {
  if (path.size() >= sizeof(TGuardedFile::name)) {
    return -1;
  }
  InstallTemporaryFileRemoval();
  for (int guard = 0; guard < kGuardedFiles; ++guard) {
    TGuardedFile& slot = gGuardedFiles[guard];
    int free = TGuardedFile::kFree;
    if (slot.state.compare_exchange_strong(free, TGuardedFile::kWriting)) {
      std::memcpy(slot.name, path.c_str(), path.size() + 1);
      slot.state.store(TGuardedFile::kReady);
      return guard;
    }
  }
  return -1;
}

void ReleaseTemporaryFile(int guard) {
  if (guard >= 0 && guard < kGuardedFiles) {
    gGuardedFiles[guard].state.store(TGuardedFile::kFree);
  }
}

}  // namespace plat
