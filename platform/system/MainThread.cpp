#include "platform/system/MainThread.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/system/SysUtils.h"

namespace plat {

namespace {

enum class CallState { Queued, Running, Done, Dropped };

// Lives on the waiting worker's stack; the worker leaves only once the call is Done or
// Dropped, so the main thread never touches a request whose worker has gone.
struct Request {
  const std::function<void()>* call;
  CallState state = CallState::Queued;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Request*> waiting;
  bool closed = false;
  bool running = false;  // a call is running on the main thread
  std::function<void()> wake;
  std::function<void(const TNotifyEvent&, TObject*)> dispatch;
};

Queue& TheQueue() {
  static Queue* queue = new Queue;  // never destroyed: workers may still reach it at exit
  return *queue;
}

}  // namespace

bool Synchronize(const std::function<void()>& call) {
  Queue& q = TheQueue();
  Request request{&call};
  std::function<void()> wake;
  {
    std::lock_guard lock(q.mutex);
    if (q.closed) {
      return false;
    }
    q.waiting.push_back(&request);
    wake = q.wake;
  }
  if (wake) {
    wake();
  }
  std::unique_lock lock(q.mutex);
  q.changed.wait(lock, [&] {
    return request.state == CallState::Done || request.state == CallState::Dropped;
  });
  return request.state == CallState::Done;
}

bool CheckSynchronize() {
  Queue& q = TheQueue();
  bool ranAny = false;
  std::unique_lock lock(q.mutex);
  if (q.running) {
    return false;  // inside a call's nested message loop: the outer loop will go on
  }
  while (!q.waiting.empty() && !q.closed) {
    Request* request = q.waiting.front();
    q.waiting.pop_front();
    request->state = CallState::Running;
    q.running = true;
    lock.unlock();
    // The call reports its own errors; one that escapes still releases its worker.
    struct Finish {
      Queue& q;
      Request* request;
      std::unique_lock<std::mutex>& lock;
      ~Finish() {
        lock.lock();
        request->state = CallState::Done;
        q.running = false;
        q.changed.notify_all();
      }
    } finish{q, request, lock};
    (*request->call)();
    ranAny = true;
  }
  return ranAny;
}

void SetWakeMainThread(std::function<void()> wake) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.wake = std::move(wake);
}

void SetMainThreadDispatch(std::function<void(const TNotifyEvent&, TObject*)> dispatch) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.dispatch = std::move(dispatch);
}

void DispatchOnMainThread(const TNotifyEvent& handler, TObject* sender) {
  std::function<void(const TNotifyEvent&, TObject*)> dispatch;
  {
    std::lock_guard lock(TheQueue().mutex);
    dispatch = TheQueue().dispatch;
  }
  if (dispatch) {
    dispatch(handler, sender);
    return;
  }
  if (!handler) {
    return;
  }
  try {
    handler(sender);
  } catch (const std::exception& error) {
    // Written by length, as the console's reports are: a NUL byte quoted in the message must
    // not end it early.
    const std::string text = ErrorReportText(ErrorMessage(error)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  } catch (...) {
    std::fprintf(stderr, "%s\n", ErrorReportText("Unknown error").c_str());
  }
}

void CloseMainThreadQueue() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.closed = true;
  for (Request* request : q.waiting) {
    request->state = CallState::Dropped;
  }
  q.waiting.clear();
  q.changed.notify_all();
}

void ReopenMainThreadQueue() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.closed = false;
}

}  // namespace plat
