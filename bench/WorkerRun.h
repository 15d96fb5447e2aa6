// Running real workers from the benchmark's main thread.
//
// A worker reports completion through the main thread's queue, which only the Qt event loop
// serves, so every benchmark that starts workers waits in a QEventLoop on the main thread,
// as the program's window does while a test runs.
#pragma once

#include <chrono>
#include <functional>

#include "platform/system/Classes.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// Creates the workers through `launch`, which attaches the handler it is given to each of
// them, and runs the event loop until `count` handlers have run. Each handler calls
// `onCompletion` with its worker as sender before anything else. False when the workers
// did not all complete within a generous limit (a hung worker fails the benchmark instead of
// hanging it).
bool RunUntilCompleted(int count, const std::function<void(plat::TNotifyEvent)>& launch,
                       const plat::TNotifyEvent& onCompletion);

// A worker's thread still deletes the worker after its handler has returned: waits until
// every worker thread has ended, so that one measurement does not overlap the last one's
// teardown.
bool WaitForWorkersToEnd();

}  // namespace bench
