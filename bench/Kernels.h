// The two workloads as the benchmarks run them: the kernel exactly as a worker's Execute runs
// it (result to the sink, a fresh Pi text each time), the stack a worker gets, the real worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "bench/WorkerRun.h"
#include "platform/system/Classes.h"
#include "workloads/FibKernel.h"
#include "workloads/PiKernel.h"
#include "workloads/ResultSink.h"
#include "workloads/SortThds.h"

namespace bench {

struct FibKernel {
  static std::size_t StackBytes(std::int32_t n) { return TFibThread::StackBytesFor(n); }
  static void Run(std::int32_t n, const std::atomic<bool>& terminated) {
    workloads::KeepResult(workloads::Fib(n, terminated));
  }
  static void Launch(std::int32_t n, plat::TNotifyEvent onTerminate) {
    new TFibThread(n, std::move(onTerminate));  // deletes itself after its handler
  }
};

struct PiKernel {
  static std::size_t StackBytes(std::int32_t) { return 0; }
  static void Run(std::int32_t digits, const std::atomic<bool>& terminated) {
    std::string text;
    workloads::CalcPi(digits, text, terminated);
    workloads::KeepResult(text);
  }
  static void Launch(std::int32_t digits, plat::TNotifyEvent onTerminate) {
    new TPiThread(digits, std::move(onTerminate));
  }
};

// The kernel called directly on this thread, in seconds.
template <class Kernel>
double TimeDirect(std::int32_t n) {
  const std::atomic<bool> terminated{false};
  const Clock::time_point start = Clock::now();
  Kernel::Run(n, terminated);
  return Seconds(Clock::now() - start);
}

}  // namespace bench
