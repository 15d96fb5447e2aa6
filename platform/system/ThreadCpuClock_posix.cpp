#include <time.h>

#include "platform/system/ThreadCpuClock.h"

namespace plat {

std::optional<long double> ThreadCpuSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
    return std::nullopt;
  }
  return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) * 1e-9L;
}

long double ThreadCpuClockResolution() {
  timespec step{};
  if (clock_getres(CLOCK_THREAD_CPUTIME_ID, &step) != 0) {
    return 0.0L;
  }
  return static_cast<long double>(step.tv_sec) + static_cast<long double>(step.tv_nsec) * 1e-9L;
}

}  // namespace plat
