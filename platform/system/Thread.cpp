#include "platform/system/Thread.h"

#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/system/MainThread.h"

namespace plat {

namespace {

// Every thread between its start and its end, so that shutdown can stop them all.
struct LiveThreads {
  std::mutex mutex;
  std::condition_variable ended;
  std::set<TThread*> objects;  // objects that still exist
  int running = 0;             // threads that have not yet returned
};

LiveThreads& Live() {
  static LiveThreads* live = new LiveThreads;  // never destroyed: threads may outlive main
  return *live;
}

}  // namespace

TThread::~TThread() {
  if (joinable_) {
    Terminate();
    JoinNativeThread(native_);
  }
}

void TThread::Start(std::size_t stackBytes) {
  const bool detached = FreeOnTerminate;
  {
    std::lock_guard lock(Live().mutex);
    Live().objects.insert(this);
    ++Live().running;
  }
  try {
    // A detached worker may finish and delete itself before this call returns: nothing of
    // the object is touched afterwards.
    const TNativeThread native = CreateNativeThread(&TThread::Run, this, stackBytes, detached);
    if (!detached) {
      native_ = native;
      joinable_ = true;
    }
  } catch (...) {
    std::lock_guard lock(Live().mutex);
    Live().objects.erase(this);
    --Live().running;
    throw;
  }
}

void TThread::Run(void* self) {
  auto* thread = static_cast<TThread*>(self);
  if (!thread->Terminated()) {
    try {
      thread->Execute();
    } catch (...) {
      thread->fatalException_ = std::current_exception();
    }
  }
  thread->Finish();
  LiveThreads& live = Live();
  std::lock_guard lock(live.mutex);
  --live.running;
  live.ended.notify_all();
}

void TThread::Finish() {
  if (OnTerminate) {
    // Errors of the handler are reported on the main thread and never come back here.
    Synchronize([this] { DispatchOnMainThread(OnTerminate, this); });
  }
  {
    std::lock_guard lock(Live().mutex);
    Live().objects.erase(this);
  }
  if (FreeOnTerminate && !joinable_) {
    delete this;
  }
}

bool TThread::TerminateAll(std::chrono::milliseconds limit) {
  LiveThreads& live = Live();
  std::unique_lock lock(live.mutex);
  for (TThread* thread : live.objects) {
    thread->Terminate();
  }
  return live.ended.wait_for(lock, limit, [&] { return live.running == 0; });
}

}  // namespace plat
