#include <windows.h>

#include "platform/system/ThreadCpuClock.h"

namespace plat {

std::optional<long double> ThreadCpuSeconds() {
  FILETIME creation;
  FILETIME exit;
  FILETIME kernel;
  FILETIME user;
  if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) {
    return std::nullopt;
  }
  auto value = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts 100 ns units.
  return static_cast<long double>(value(kernel) + value(user)) * 1e-7L;
}

// The thread's times are charged a whole clock interrupt at a time, however little of it the
// thread ran.
long double ThreadCpuClockResolution() {
  DWORD adjustment = 0;
  DWORD increment = 0;
  BOOL disabled = FALSE;
  if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) {
    return 0.015625L;  // the default tick of 64 Hz
  }
  return static_cast<long double>(increment) * 1e-7L;
}

}  // namespace plat
