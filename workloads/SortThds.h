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
#include "platform/system/ThreadPlacement.h"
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

// What a worker is asked to do beyond its work, all of it outside the default test: run on one
// processor, ask for full speed, and keep its result for a check instead of throwing it away.
struct TWorkerOrders {
  std::optional<int> processor;  // pin to this one; none: wherever the system puts it
  bool fullSpeed = false;        // ask the system not to throttle the thread (Windows)
  bool keepResult = false;       // for --verify, read by the completion handler

  bool operator==(const TWorkerOrders&) const = default;
};

// Where a worker ran: the processor it was pinned to and the ones it started and ended on,
// read by the thread itself around its work. Reading the processor costs nanoseconds, so every
// worker does it; pinning and asking for full speed happen only when ordered, before the work,
// after the thread was created (the worker's interval already includes its creation). The
// handler reads these once the work has ended.
class TWorkerSite {
 public:
  virtual ~TWorkerSite() = default;
  std::optional<int> PinnedTo() const { return pinnedTo_; }
  int StartedOn() const { return startedOn_; }
  int EndedOn() const { return endedOn_; }
  std::optional<plat::TSpeedRequest> FullSpeed() const { return fullSpeed_; }
  // Why pinning failed; empty when it did not or was not asked.
  const std::string& PlacementError() const { return placementError_; }

 protected:
  explicit TWorkerSite(const TWorkerOrders& orders) : orders_(orders) {}
  // At the start of Execute, before the work: pins, asks for full speed, reads the processor.
  void Settle();
  // At the end of Execute, after the work.
  void Leave();
  const TWorkerOrders& Orders() const { return orders_; }
  // Where a worker that runs on no thread of its own (a test's scripted one) says it ran.
  void RecordSite(std::optional<int> pinnedTo, int startedOn, int endedOn) {
    pinnedTo_ = pinnedTo;
    startedOn_ = startedOn;
    endedOn_ = endedOn;
  }

 private:
  TWorkerOrders orders_;
  std::optional<int> pinnedTo_;
  int startedOn_ = -1;
  int endedOn_ = -1;
  std::optional<plat::TSpeedRequest> fullSpeed_;
  std::string placementError_;
};

// What a worker computed, when ordered to keep it (--verify); none otherwise. The completion
// handler reads it through this interface, which tests also use to hand the checks a result.
class TWorkerOutput {
 public:
  virtual ~TWorkerOutput() = default;
  virtual std::optional<std::int32_t> FibValue() const { return std::nullopt; }
  // The digits, taken by the caller.
  virtual std::optional<std::string> TakePiDigits() { return std::nullopt; }
};

class TFibThread final : public plat::TThread,
                         public TWorkerCpuTime,
                         public TWorkerSite,
                         public TWorkerOutput {
 public:
  // The largest n a worker accepts.
  static constexpr std::int32_t kMaxN = workloads::kMaxFibN;

  // Raises when the worker could not run n.
  static void CheckN(std::int32_t n);
  // The stack a worker for n gets: room for n nested calls with a wide margin (sanitizer
  // builds have larger frames), and never less than the system's usual 1 MiB.
  static std::size_t StackBytesFor(std::int32_t n);

  TFibThread(std::int32_t n, plat::TNotifyEvent onTerminate, const TWorkerOrders& orders = {});

  std::int32_t Fib(std::int32_t k) const;
  std::optional<std::int32_t> FibValue() const override { return result_; }

 protected:
  void Execute() override;

 private:
  std::int32_t FibN;
  std::optional<std::int32_t> result_;
};

class TPiThread final : public plat::TThread,
                        public TWorkerCpuTime,
                        public TWorkerSite,
                        public TWorkerOutput {
 public:
  TPiThread(std::int32_t digits, plat::TNotifyEvent onTerminate, const TWorkerOrders& orders = {});
  std::optional<std::string> TakePiDigits() override { return std::move(result_); }

  void CalcPi(std::int32_t n, std::string& text) const;

 protected:
  void Execute() override;

 private:
  std::int32_t PiDigits;
  std::optional<std::string> result_;
};
