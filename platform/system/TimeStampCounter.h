// The processor's free-running cycle counter, read with a single instruction.
//
// No fence surrounds the read: a serialising instruction costs tens of cycles and the
// stopwatch subtracts the measured cost of a read anyway. Out-of-order execution can
// therefore move the read by a few cycles, which is far below what the benchmark resolves.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <x86intrin.h>
#endif
#elif !defined(__aarch64__)
#include <chrono>
#endif

namespace plat {

inline std::int64_t ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
  return static_cast<std::int64_t>(__rdtsc());
#elif defined(__aarch64__)
  // The generic timer's virtual count: the closest free-running counter that user code may read,
  // with a fixed rate the calibration measures like any other (CNTFRQ_EL0: often 25 to 54 MHz,
  // 1 GHz from Armv8.6). The report then shows that rate, not the cores' clock.
  std::uint64_t count;
  asm volatile("mrs %0, cntvct_el0" : "=r"(count));
  return static_cast<std::int64_t>(count);
#else
  // No counter of our own: steady_clock's nanoseconds stand in, so the calibration measures
  // 1,000,000,000 per second and the report reads 1 GHz whatever the processor runs at.
  return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

}  // namespace plat
