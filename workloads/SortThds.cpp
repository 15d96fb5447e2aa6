#include "workloads/SortThds.h"

#include "platform/system/CurrentProcessor.h"

#include "workloads/FibKernel.h"
#include "workloads/PiKernel.h"
#include "workloads/ResultSink.h"

namespace {

constexpr std::size_t kStackBytesPerLevel = 128;  // an -O2 frame takes about 32
constexpr std::size_t kStackBaseBytes = std::size_t{1} << 20;

}  // namespace

void TFibThread::CheckN(std::int32_t n) {
  workloads::CheckFibN(n);
}

std::size_t TFibThread::StackBytesFor(std::int32_t n) {
  const std::size_t levels = n > 0 ? static_cast<std::size_t>(n) : 0;
  return kStackBaseBytes + levels * kStackBytesPerLevel;
}

void TWorkerSite::Settle() {
  if (orders_.processor) {
    if (plat::PinCurrentThread(*orders_.processor, placementError_)) {
      pinnedTo_ = orders_.processor;
    }
  }
  if (orders_.fullSpeed) {
    std::string ignored;  // the answer is what the report needs
    fullSpeed_ = plat::RequestFullSpeed(ignored);
  }
  startedOn_ = plat::CurrentProcessor();
}

void TWorkerSite::Leave() {
  endedOn_ = plat::CurrentProcessor();
}

TFibThread::TFibThread(std::int32_t n, plat::TNotifyEvent onTerminate, const TWorkerOrders& orders)
    : TWorkerSite(orders), FibN(n) {
  CheckN(n);
  FreeOnTerminate = true;
  OnTerminate = std::move(onTerminate);
  Start(StackBytesFor(n));  // last: the thread sees a complete worker
}

std::int32_t TFibThread::Fib(std::int32_t k) const {
  return workloads::Fib(k, TerminatedFlag());
}

void TFibThread::Execute() {
  Settle();
  TimeCpu([this] {
    const std::int32_t result = Fib(FibN);
    if (Orders().keepResult) {
      result_ = result;
    } else {
      workloads::KeepResult(result);
    }
  });
  Leave();
}

TPiThread::TPiThread(std::int32_t digits, plat::TNotifyEvent onTerminate,
                     const TWorkerOrders& orders)
    : TWorkerSite(orders), PiDigits(digits) {
  FreeOnTerminate = true;
  OnTerminate = std::move(onTerminate);
  Start();  // last: the thread sees a complete worker
}

void TPiThread::CalcPi(std::int32_t n, std::string& text) const {
  workloads::CalcPi(n, text, TerminatedFlag());
}

void TPiThread::Execute() {
  Settle();
  TimeCpu([this] {
    std::string text;
    CalcPi(PiDigits, text);
    if (Orders().keepResult) {
      result_ = std::move(text);
    } else {
      workloads::KeepResult(text);
    }
  });
  Leave();
}
