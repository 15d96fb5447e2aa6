#include <windows.h>

#include "platform/system/HostFacts.h"

namespace plat {

namespace {

unsigned long long FileTimeValue(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) {
    return "";
  }
  return std::string(name, size);
}

unsigned LogicalProcessors() {
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return count > 0 ? static_cast<unsigned>(count) : 1U;
}

// Windows governs the clock by power plans, which have no single name to report.
std::optional<std::string> ScalingGovernor() {
  return std::nullopt;
}

std::optional<double> LoadAverageOneMinute() {
  return std::nullopt;
}

std::optional<TProcessorTimes> ReadProcessorTimes() {
  FILETIME idle;
  FILETIME kernel;
  FILETIME user;
  if (!GetSystemTimes(&idle, &kernel, &user)) {
    return std::nullopt;
  }
  // Kernel time includes the idle time.
  return TProcessorTimes{FileTimeValue(idle), FileTimeValue(kernel) + FileTimeValue(user)};
}

}  // namespace plat
