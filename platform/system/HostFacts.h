// Facts about the machine and its state that a report needs in order to be compared with
// another: its name, its processors, how their clock is governed and how busy they are.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The machine's network name; empty when it cannot be read.
std::string HostName();

// Logical processors the system runs; at least 1.
unsigned LogicalProcessors();

// The CPU frequency scaling governor ("performance", "powersave", ...): when processors differ,
// their governors joined by commas in processor order without repeats. None where the system
// has no such setting or it cannot be read.
std::optional<std::string> ScalingGovernor();

// The one-minute load average; none where the system keeps none.
std::optional<double> LoadAverageOneMinute();

// Processor time summed over all processors since boot, in the system's units.
struct TProcessorTimes {
  unsigned long long idle;
  unsigned long long total;
};
std::optional<TProcessorTimes> ReadProcessorTimes();

// How many processors were idle on average between two readings: the idle share of the time
// that passed, times the number of processors. None when no time passed.
std::optional<double> IdleProcessorsBetween(const TProcessorTimes& earlier,
                                            const TProcessorTimes& later, unsigned processors);

}  // namespace plat
