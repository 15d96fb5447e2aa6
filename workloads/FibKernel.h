// The Fibonacci workload: naive double recursion, one stop-flag read per call.
//
// What the benchmark times is the call tree itself, 2*F(k) - 1 calls for k >= 1, so the
// recursion must survive the optimiser intact. Left alone, GCC at -O2 turns the second call
// into a loop (tail recursion with an accumulator) and inlines the function into itself,
// which removes most of the calls and roughly halves the time. Two things stop that:
//  - the function is never inlined (nor, on GCC, cloned or specialised), so every call is a
//    real call instruction;
//  - a compiler-only fence sits between the second call and the addition, so that call is
//    no longer in tail position and the sum cannot be carried into a loop. The fence emits
//    no instruction.
//
// The recursion is a template over a probe whose hook runs once at the entry of each call.
// The program's probe does nothing, so its instantiation compiles to the plain recursion;
// tests plug in a probe that counts calls or raises the stop flag part-way.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__clang__)
#define TANDREL_KEEP_CALLS __attribute__((noinline))
#elif defined(__GNUC__)
// noipa also rules out clones with a changed signature (.isra/.constprop), so the recursion
// calls exactly the function it appears to call.
#define TANDREL_KEEP_CALLS __attribute__((noinline, noipa))
#elif defined(_MSC_VER)
#define TANDREL_KEEP_CALLS __declspec(noinline)
#else
#define TANDREL_KEEP_CALLS
#endif

namespace workloads {

// The program's probe: no work at all.
struct NoFibProbe {
  static void OnCall() noexcept {}
};

// 32-bit two's-complement sum: from k = 47 on the series leaves the int32 range.
constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// F(k) with F(1) = F(2) = 1; 1 for every k <= 2. After a stop request each call returns 0
// at once; the value is meaningless then, since the caller discards it.
template <class Probe>
TANDREL_KEEP_CALLS std::int32_t BasicFib(std::int32_t k, const std::atomic<bool>& terminated) {
  Probe::OnCall();
  if (terminated.load(std::memory_order_relaxed)) {
    return 0;
  }
  if (k <= 2) {
    return 1;
  }
  const std::int32_t a = BasicFib<Probe>(k - 1, terminated);
  const std::int32_t b = BasicFib<Probe>(k - 2, terminated);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return WrappingAdd(a, b);
}

// The one instantiation the program runs is compiled once, in the workloads library.
extern template std::int32_t BasicFib<NoFibProbe>(std::int32_t, const std::atomic<bool>&);

inline std::int32_t Fib(std::int32_t k, const std::atomic<bool>& terminated) {
  return BasicFib<NoFibProbe>(k, terminated);
}

}  // namespace workloads
