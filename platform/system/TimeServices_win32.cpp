#include "platform/system/TimeServices_win32.h"

#include <windows.h>

#include <string>

#include "platform/system/SystemError.h"
#include "platform/system/TimeServices.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

namespace {

bool ReadSystemCounter(std::int64_t& count, int& error) {
  LARGE_INTEGER value;
  if (::QueryPerformanceCounter(&value) == 0) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  count = value.QuadPart;
  return true;
}

// The program's file name without its folder and ".exe", as the POSIX backend names it.
std::string ProgramName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length < MAX_PATH ? length : 0);
  name.erase(0, name.find_last_of(L"\\/") + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) {
    name.resize(name.size() - 4);
  }
  return Narrow(name);
}

}  // namespace

namespace detail {
bool (*ReadCounter)(std::int64_t& count, int& error) = ReadSystemCounter;
}  // namespace detail

bool QueryPerformanceFrequency(std::int64_t& frequency) {
  LARGE_INTEGER value;
  const bool ok = ::QueryPerformanceFrequency(&value) != 0;
  frequency = ok ? value.QuadPart : 0;
  return ok;
}

bool QueryPerformanceCounter(std::int64_t& count) {
  int error = 0;
  if (!detail::ReadCounter(count, error)) {
    detail::DiagnoseClockFailure(ProgramName(), "QueryPerformanceCounter", SystemErrorText(error));
    count = 0;  // never a stale or uninitialised reading
    return false;
  }
  return true;
}

std::uint32_t GetTickCount() {
  return ::GetTickCount();
}

void Sleep(std::int32_t milliseconds) {
  if (milliseconds > 0) {
    ::Sleep(static_cast<DWORD>(milliseconds));
  }
}

}  // namespace plat
