/*
 * Wraps the Win32 timing calls; the leading :: reaches the system's functions, where a plain name
 * would call these wrappers.
 */
#include <windows.h>

#include "platform/TimeServices.h"

namespace plat {

bool QueryPerformanceFrequency(std::int64_t& frequency) {
  LARGE_INTEGER value;
  const bool ok = ::QueryPerformanceFrequency(&value) != 0;
  frequency = ok ? value.QuadPart : 0;
  return ok;
}

bool QueryPerformanceCounter(std::int64_t& count) {
  LARGE_INTEGER value;
  if (::QueryPerformanceCounter(&value) == 0) {
    count = 0;  // never a stale or uninitialised reading
    return false;
  }
  count = value.QuadPart;
  return true;
}

std::uint32_t GetTickCount() {
  return ::GetTickCount();
}

void Sleep(std::int32_t milliseconds) {
  // Zero or less returns at once: cast to DWORD, -1 would become INFINITE.
  if (milliseconds > 0) {
    ::Sleep(static_cast<DWORD>(milliseconds));
  }
}

}  // namespace plat
