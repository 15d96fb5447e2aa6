// The two worker threads the benchmark times: naive recursive Fibonacci and a spigot
// computation of Pi's digits. Each starts when constructed, reports completion on the main
// thread through its handler and then deletes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/Thread.h"
#include "platform/system/ThreadCpuClock.h"
#include "workloads/FibLimits.h"

// The processor time a worker's thread spent computing, read by the thread itself at the start
// and the end of its work, before the completion handler reads the stopwatch: set beside the
// wall time, it shows whether the worker computed all the time it was timed. The handler may
// read it, since it runs after the work has ended. None when the system cannot tell.
class TWorkerCpuTime {
 public:
  virtual ~TWorkerCpuTime() = default;
  std::optional<long double> CpuSeconds() const { return cpuSeconds_; }

 protected:
  template <class Work>
  void TimeCpu(Work work) {
    const std::optional<long double> start = plat::ThreadCpuSeconds();
    work();
    const std::optional<long double> end = plat::ThreadCpuSeconds();
    if (start && end) {
      cpuSeconds_ = *end - *start;
    }
  }

 private:
  std::optional<long double> cpuSeconds_;
};

class TFibThread final : public plat::TThread, public TWorkerCpuTime {
 public:
  // The largest n a worker accepts.
  static constexpr std::int32_t kMaxN = workloads::kMaxFibN;

  // Raises when the worker could not run n.
  static void CheckN(std::int32_t n);
  // The stack a worker for n gets: room for n nested calls with a wide margin (sanitizer
  // builds have larger frames), and never less than the system's usual 1 MiB.
  static std::size_t StackBytesFor(std::int32_t n);

  TFibThread(std::int32_t n, plat::TNotifyEvent onTerminate);

  std::int32_t Fib(std::int32_t k) const;

 protected:
  void Execute() override;

 private:
  std::int32_t FibN;
};

class TPiThread final : public plat::TThread, public TWorkerCpuTime {
 public:
  TPiThread(std::int32_t digits, plat::TNotifyEvent onTerminate);

  void CalcPi(std::int32_t n, std::string& text) const;

 protected:
  void Execute() override;

 private:
  std::int32_t PiDigits;
};
