/*
 * Holds one pending interrupt in an atomic that signal handlers and ordinary code share.
 */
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

void RequestInterrupt(int signal) {
  int none = 0;
  // The exchange succeeds only from 0: after 2, a request for 15 changes nothing.
  gSignal.compare_exchange_strong(none, signal);
}

void ClearInterrupt() {
  gSignal.store(0);
}

}  // namespace plat
