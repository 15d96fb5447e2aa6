#include <windows.h>
// After windows.h, which it needs.
#include <powrprof.h>

#include <algorithm>
#include <vector>

#include "platform/system/ProcessorClock.h"

namespace plat {

namespace {

// The record CallNtPowerInformation(ProcessorInformation) fills for each processor. The SDK
// declares it only in the driver kit's headers.
struct TProcessorPowerInformation {
  ULONG Number;
  ULONG MaxMhz;
  ULONG CurrentMhz;
  ULONG MhzLimit;
  ULONG MaxIdleState;
  ULONG CurrentIdleState;
};

std::optional<double> FastestProcessorMhz() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  std::vector<TProcessorPowerInformation> processors(
      std::max<DWORD>(system.dwNumberOfProcessors, 1));
  const auto size = static_cast<ULONG>(processors.size() * sizeof(TProcessorPowerInformation));
  if (CallNtPowerInformation(ProcessorInformation, nullptr, 0, processors.data(), size) != 0) {
    return std::nullopt;
  }
  // The processors this process may run on, where the workers are.
  DWORD_PTR allowed = 0;
  DWORD_PTR systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &allowed, &systemMask)) {
    allowed = ~DWORD_PTR{0};
  }
  std::optional<double> fastest;
  for (const TProcessorPowerInformation& p : processors) {
    const bool mine = p.Number >= sizeof(DWORD_PTR) * 8 || (allowed >> p.Number) & 1U;
    if (mine && p.CurrentMhz > 0) {
      fastest = std::max(fastest.value_or(0.0), static_cast<double>(p.CurrentMhz));
    }
  }
  return fastest;
}

}  // namespace

TProcessorClock::TProcessorClock(const std::string& /*root*/) {}

bool TProcessorClock::Available() const {
  return FastestProcessorMhz().has_value();
}

// Windows gives no processor temperature to a program without administrator rights.
TProcessorClockReading TProcessorClock::Read() const {
  return {FastestProcessorMhz(), std::nullopt};
}

}  // namespace plat
