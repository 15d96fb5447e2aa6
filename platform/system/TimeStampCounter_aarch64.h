// The generic timer of AArch64 processors: the virtual count CNTVCT_EL0, which user code may
// read, at the rate that CNTFRQ_EL0 states.
//
// Unlike x86's time-stamp counter this counter does not tick at the processor's clock: it runs
// at a fixed rate of the system's (54 MHz on a Raspberry Pi 4, 25 MHz on many servers, 1 GHz
// from Armv8.6, 62.5 MHz under QEMU). The start-up report names the processor's clock, so the
// calibration's second is spent counting processor cycles (CountProcessorCycles) instead of
// sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace plat {

inline std::int64_t ReadTimeStampCounter() {
  std::uint64_t count;
  asm volatile("mrs %0, cntvct_el0" : "=r"(count));
  return static_cast<std::int64_t>(count);
}

// Firmware writes CNTFRQ_EL0 at boot, and some boards' firmware never did: a zero, or a rate no
// system timer has, leaves the rate to be measured like x86's.
inline std::int64_t StatedTimeStampCounterRate() {
  std::uint64_t rate;
  asm volatile("mrs %0, cntfrq_el0" : "=r"(rate));
  constexpr std::uint64_t kLowest = 1'000'000;           // 1 MHz
  constexpr std::uint64_t kHighest = 10'000'000'000ULL;  // 10 GHz
  return rate >= kLowest && rate <= kHighest ? static_cast<std::int64_t>(rate) : 0;
}

// A chain of additions, each waiting for the one before: every core of the family adds in one
// cycle, so the count of additions over the wait is the count of the core's cycles. The clock is
// looked at once per 65,536 additions, which costs about a thousandth of them. The figure is that
// of the core the thread ran on, at the clock the load gave it; on a machine with big and little
// cores it depends on which the scheduler chose.
inline std::optional<std::uint64_t> CountProcessorCycles(std::int32_t milliseconds) {
  if (milliseconds <= 0) {
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::uint64_t additions = 0;
  do {
    for (int block = 0; block < 64; ++block) {
      asm volatile(
          ".rept 1024\n\t"
          "add %0, %0, #1\n\t"
          ".endr"
          : "+r"(additions));
    }
  } while (std::chrono::steady_clock::now() < deadline);
  return additions;
}

}  // namespace plat
