// Where the workers put the results that nothing reads.
//
// The Fibonacci value and the Pi text are thrown away, so an optimiser that sees the whole
// computation (inlining, link-time optimisation, dead-store elimination before the text is
// freed) could drop the work or shorten it, and the benchmark would time less than it should.
// Handing a result to KeepResult makes the optimiser assume that something outside the
// program reads it: on GCC and Clang an empty asm statement takes the value or the text's
// address as input and declares that it reads memory, so every write to the text has to be
// done before it. The statement emits no instruction, and costs nothing at run time.
// Elsewhere the value goes through a volatile store, which the compiler may not drop.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace workloads {

inline void KeepResult(std::int32_t value) {
#if defined(__GNUC__) || defined(__clang__)
  asm volatile("" : : "r"(value) : "memory");
#else
  static volatile std::int32_t sink;
  sink = value;
#endif
}

inline void KeepResult(const std::string& text) {
#if defined(__GNUC__) || defined(__clang__)
  asm volatile("" : : "r"(text.data()), "r"(text.size()) : "memory");
#else
  // The text's address and one character escape through volatile stores, and the fence keeps
  // the compiler from moving the text's writes past them.
  static const char* volatile sinkData;
  static volatile char sinkChar;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sinkData = text.data();
  if (!text.empty()) {
    sinkChar = text.back();
  }
#endif
}

}  // namespace workloads
