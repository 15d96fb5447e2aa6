// What a report says about where and how it was made, so that reports gathered from many
// machines can be told apart, sorted and judged side by side.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "reports/RunWarnings.h"

struct TFleetFacts {
  std::string timestamp;  // ISO 8601, UTC
  std::string hostName;   // empty when unknown
  unsigned logicalProcessors;
  std::string compiler;
  std::string buildType;
  std::string sanitizer;                // empty for none
  std::optional<std::string> governor;  // none where the system has none
};

TFleetFacts ReadFleetFacts(std::chrono::system_clock::time_point now);

// The warnings that hold for the whole run, known before it starts: the governor, the build,
// and the load against the processors left idle between two readings of their times.
std::vector<TRunWarning> StartupWarnings(const TFleetFacts& facts,
                                         std::optional<double> loadAverage,
                                         std::optional<double> idleProcessors);
