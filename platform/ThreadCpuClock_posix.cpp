/*
 * Reads the calling thread's own CPU time, so sleeping or waiting adds nothing; failure gives
 * nullopt.
 */
#include <time.h>

#include "platform/ThreadCpuClock.h"

namespace plat {

std::optional<long double> ThreadCpuSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
    return std::nullopt;
  }
  return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) * 1e-9L;
}

}  // namespace plat
