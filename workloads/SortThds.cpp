#include "workloads/SortThds.h"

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

TFibThread::TFibThread(std::int32_t n, plat::TNotifyEvent onTerminate) : FibN(n) {
  CheckN(n);
  FreeOnTerminate = true;
  OnTerminate = std::move(onTerminate);
  Start(StackBytesFor(n));  // last: the thread sees a complete worker
}

std::int32_t TFibThread::Fib(std::int32_t k) const {
  return workloads::Fib(k, TerminatedFlag());
}

void TFibThread::Execute() {
  TimeCpu([this] { workloads::KeepResult(Fib(FibN)); });
}

TPiThread::TPiThread(std::int32_t digits, plat::TNotifyEvent onTerminate) : PiDigits(digits) {
  FreeOnTerminate = true;
  OnTerminate = std::move(onTerminate);
  Start();  // last: the thread sees a complete worker
}

void TPiThread::CalcPi(std::int32_t n, std::string& text) const {
  workloads::CalcPi(n, text, TerminatedFlag());
}

void TPiThread::Execute() {
  TimeCpu([this] {
    std::string text;
    CalcPi(PiDigits, text);
    workloads::KeepResult(text);
  });
}
