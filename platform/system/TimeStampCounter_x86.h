// The time-stamp counter of x86 processors, read with RDTSC.
//
// Today's counters are invariant: they tick at the processor's nominal clock whether a core
// runs, idles or changes its clock, so the counter's measured rate is the clock the start-up
// report names, and nothing else needs counting. The rate is stated nowhere a program can read
// it portably, so the stopwatch measures it.
#pragma once

#include <x86intrin.h>

#include <cstdint>
#include <optional>

namespace plat {

inline std::int64_t ReadTimeStampCounter() {
  return static_cast<std::int64_t>(__rdtsc());
}

inline std::int64_t StatedTimeStampCounterRate() {
  return 0;
}

inline std::optional<std::uint64_t> CountProcessorCycles(std::int32_t /*milliseconds*/) {
  return std::nullopt;
}

}  // namespace plat
