#include "bench/WorkerRun.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/system/MainThread.h"
#include "platform/system/Thread.h"

namespace bench {

namespace {

constexpr int kCompletionLimitMs = 300'000;  // Fib(46) and Pi(15000) on a busy machine
constexpr int kTimedOut = 1;

}  // namespace

bool RunUntilCompleted(int count, const std::function<void(plat::TNotifyEvent)>& launch,
                       const plat::TNotifyEvent& onCompletion) {
  QEventLoop loop;
  int left = count;
  QTimer::singleShot(kCompletionLimitMs, &loop, [&loop] { loop.exit(kTimedOut); });
  launch([&](plat::TObject* sender) {
    onCompletion(sender);
    if (--left == 0) {
      loop.quit();
    }
  });
  if (loop.exec() != kTimedOut) {
    return true;
  }
  // The handlers refer to this frame: a late one must never run. Closing the queue drops
  // their completions; the stopped workers then end, and later runs get the queue back.
  plat::CloseMainThreadQueue();
  plat::TThread::TerminateAll(std::chrono::seconds(5));
  plat::ReopenMainThreadQueue();
  return false;
}

bool WaitForWorkersToEnd() {
  // Every worker has delivered its completion, so nothing is left to stop: this only waits
  // for the finished threads to return.
  return plat::TThread::TerminateAll(std::chrono::seconds(5));
}

}  // namespace bench
