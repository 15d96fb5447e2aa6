// The machine's processor and operating system as the reports show them, read once for a run
// and handed to every writer, so that the JSON and HTML reports agree and need not the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ProcessorTopology.h"

struct TProcessorFacts {
  std::string name;
  std::string vendorId;
  std::string identifier;
  std::int32_t nominalMhz;  // 0 where the machine gives none
};

struct TSystemFacts {
  std::string name;
  std::string version;
  std::string build;
};

struct TMachineFacts {
  std::optional<TProcessorFacts> processor;  // none when its record cannot be read
  std::optional<long double> measuredTscHz;  // none when the clock was not measured
  std::optional<TSystemFacts> system;        // none when its record cannot be read
  std::vector<std::string> errors;           // why a record could not be read, in order
  // The processors this program may use, their cores and classes; none when the system does
  // not say which it may use.
  std::optional<plat::TProcessorTopology> topology;
};

// Reads the processor's and the system's records. `measuredTscHz`: the time-stamp counter's
// rate the window measured at start-up; 0 or less when it was not measured.
TMachineFacts ReadMachineFacts(long double measuredTscHz);
