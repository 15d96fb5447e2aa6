// The largest Fibonacci argument the program runs, shared by the worker and by the console
// runner's option check, which must refuse the same n with the same message without pulling
// in the thread layer.
#pragma once

#include <cstdint>

#include "platform/system/SysUtils.h"

namespace workloads {

// A worker's first descent nests n - 1 calls, and the stack it gets for them stays within a
// few megabytes.
inline constexpr std::int32_t kMaxFibN = 100'000;

// Raises when a worker could not run n. An n below 1 is no error: it runs as 1.
inline void CheckFibN(std::int32_t n) {
  if (n > kMaxFibN) {
    throw plat::Exception(plat::Format("The Fibonacci argument n must be at most %d", {kMaxFibN}));
  }
}

}  // namespace workloads
