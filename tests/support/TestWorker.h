// A worker that runs whatever the test gives it. Its destructor calls `Destroyed`: a
// self-freeing worker is freed by the thread layer on its own time, and the tests wait for that.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "platform/system/Thread.h"

template <void (*Destroyed)()>
class TTestWorker : public plat::TThread {
 public:
  using Work = std::function<void(TTestWorker&)>;

  TTestWorker(Work work, plat::TNotifyEvent onTerminate, bool freeOnTerminate = true,
              std::size_t stackBytes = 0)
      : work_(std::move(work)) {
    FreeOnTerminate = freeOnTerminate;
    OnTerminate = std::move(onTerminate);
    Start(stackBytes);
  }
  ~TTestWorker() override { Destroyed(); }

  using TThread::TerminatedFlag;

 protected:
  void Execute() override {
    if (work_) {
      work_(*this);
    }
  }

 private:
  Work work_;
};
