// No counter of our own on this processor family: steady_clock's ticks stand in, at the rate
// the library states for them (1,000,000,000 per second for its nanoseconds), so the report
// reads 1 GHz whatever the processor runs at.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace plat {

inline std::int64_t ReadTimeStampCounter() {
  return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

inline std::int64_t StatedTimeStampCounterRate() {
  using Period = std::chrono::steady_clock::period;
  return Period::num == 1 ? static_cast<std::int64_t>(Period::den) : 0;
}

inline std::optional<std::uint64_t> CountProcessorCycles(std::int32_t /*milliseconds*/) {
  return std::nullopt;
}

}  // namespace plat
