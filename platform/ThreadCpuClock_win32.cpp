/*
 * Sums the calling thread's kernel and user time into seconds; a failed query gives nullopt.
 */
#include <windows.h>

#include "platform/ThreadCpuClock.h"

namespace plat {

std::optional<long double> ThreadCpuSeconds() {
  FILETIME creation;
  FILETIME exit;
  FILETIME kernel;
  FILETIME user;
  if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) {
    return std::nullopt;
  }
  // Joins the two 32-bit halves: high 1 and low 0 give 4294967296 units.
  auto value = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts 100 ns units.
  return static_cast<long double>(value(kernel) + value(user)) * 1e-7L;
}

}  // namespace plat
