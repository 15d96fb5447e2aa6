// How this program was built and when a report was made: facts a report carries so that
// reports from many machines can be told apart and judged.
#pragma once

#include <chrono>
#include <string>

struct TBuildInfo {
  std::string compiler;   // "GCC 12.2.0", "Clang 14.0.6"
  std::string buildType;  // CMake's: "Release", "RelWithDebInfo", "Debug", ...
  std::string sanitizer;  // "address", "thread" or empty
  bool optimised;         // compiled with the optimiser on
};

const TBuildInfo& ThisBuild();

// ISO 8601 in UTC to the second: "2026-12-16T06:42:03Z".
std::string IsoUtcTimestamp(std::chrono::system_clock::time_point when);
