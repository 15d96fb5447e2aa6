// TThread: a worker thread that runs Execute once and reports its completion on the main
// thread.
//
// A derived class sets its fields and then calls Start() as the very last step of its own
// constructor, so the thread never sees a half-built object. When Execute has returned
// (normally, early on a stop request, or by an error, which is caught and kept), OnTerminate
// runs on the main thread while the worker waits; then a FreeOnTerminate worker deletes
// itself on its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>

#include "platform/system/Classes.h"
#include "platform/system/NativeThread.h"

namespace plat {

class TThread : public TObject {
 public:
  // Stops a thread that still runs and waits for it. A worker whose completion is still to be
  // delivered must not be destroyed from the main thread, which would have to deliver it:
  // such workers set FreeOnTerminate and delete themselves.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Asks the work to stop; Execute reads Terminated and returns early.
  void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }

  // The error that ended Execute, if any.
  std::exception_ptr FatalException() const { return fatalException_; }

  // Deletes the object on its own thread after OnTerminate. Read when the thread starts.
  bool FreeOnTerminate = false;
  // Runs on the main thread with this thread as sender, once Execute has returned.
  TNotifyEvent OnTerminate;

  // At shutdown: asks every running thread to stop and waits up to `limit` for all of them
  // to end. True when none is left.
  static bool TerminateAll(std::chrono::milliseconds limit);
  // How long a program waits at its end for the workers it has asked to stop. A stopped worker
  // ends within a pass of its work; one that does not is not waited for longer.
  static constexpr std::chrono::milliseconds kStopLimit{400};

 protected:
  TThread() = default;

  // Starts the thread with a stack of at least `stackBytes` (0: the system's default).
  // Raises "Thread creation error: %s" when the system cannot create it.
  void Start(std::size_t stackBytes = 0);

  virtual void Execute() = 0;

  // The stop flag itself, for work that tests it in a tight loop.
  const std::atomic<bool>& TerminatedFlag() const { return terminated_; }

 private:
  static void Run(void* self);
  void Finish();

  std::atomic<bool> terminated_{false};
  std::exception_ptr fatalException_;
  TNativeThread native_ = 0;
  bool joinable_ = false;
};

}  // namespace plat
