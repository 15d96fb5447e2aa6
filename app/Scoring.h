// The reference times the scores are measured against, and the score itself.
#pragma once

#include <cstdint>

// The Pi worker always computes this many digits.
inline constexpr std::int32_t kPiDigits = 15000;
// Only this Fibonacci argument has a reference time.
inline constexpr std::int32_t kScoredFibN = 46;

// Seconds the reference machine took: each workload alone, each beside the other, and the
// mean iteration with both.
inline constexpr long double kPiAloneSeconds = 59.48L;
inline constexpr long double kFibAloneSeconds = 55.89L;
inline constexpr long double kPiBesideFibSeconds = 115.33L;
inline constexpr long double kFibBesidePiSeconds = 111.72L;
inline constexpr long double kBothThreadsSeconds = 115.33L;

// 1000 when a run takes exactly the reference time, more when it is faster. Computed in
// extended precision and rounded to a double, as it is shown.
inline double Score(long double referenceSeconds, long double seconds) {
  return static_cast<double>(referenceSeconds / seconds * 1000.0L);
}
