// The check a test's settings pass before anything runs. The window's Run button and the
// console runner's options both call it, so they refuse the same settings with the same
// message in the same order; it needs neither threads nor a window.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/system/SysUtils.h"

// The most iterations a test of `workloadCount` (at least 1) workloads may run, warm-up
// included: the completions awaited, iterations times workloads, must fit their 32-bit counter.
constexpr std::int32_t MostIterations(std::int32_t workloadCount) {
  return std::numeric_limits<std::int32_t>::max() / workloadCount;
}

// The message refusing a test of `iterations` over `workloadCount` workloads, or nothing when
// the test can start. A workload is checked first, as the window always has; then at least one
// iteration, since with none the awaited completions never reach zero and the test would never
// end; and the completions awaited, iterations times workloads, must fit their 32-bit counter.
inline std::optional<std::string> RefuseTestSettings(std::int32_t iterations,
                                                     std::int32_t workloadCount) {
  if (workloadCount <= 0) {
    return "You need to select at least one thread.";
  }
  if (iterations < 1) {
    return "The number of iterations must be at least 1.";
  }
  const std::int32_t mostIterations = MostIterations(workloadCount);
  if (iterations > mostIterations) {
    return plat::Format("The number of iterations must be at most %d.", {mostIterations});
  }
  return std::nullopt;
}
