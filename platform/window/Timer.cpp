// What every backend's timer shares; each backend starts and stops the system's timer in Apply.
#include "platform/window/Forms.h"

namespace plat {

void TTimer::SetInterval(unsigned intervalMs) {
  interval_ = intervalMs;
  Apply();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Apply();
}

void TTimer::Fire() {
  if (enabled_) {  // a tick already queued when the timer was stopped is not delivered
    Application->Dispatch(OnTimer, this);
  }
}

}  // namespace plat
