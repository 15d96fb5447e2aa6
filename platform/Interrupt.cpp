#include "platform/Interrupt.h"

#include "platform/InterruptFlag.h"

namespace plat {

std::atomic<int> gSignal{0};

bool InterruptRequested() {
  return gSignal.load() != 0;
}

int InterruptSignal() {
  return gSignal.load();
}

void ClearInterrupt() {
  gSignal.store(0);
}

}  // namespace plat
