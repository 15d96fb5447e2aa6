// How the window starts its workers. The program starts real threads; tests put scripted
// workers in their place to drive a test run step by step.
#pragma once

#include <cstdint>

#include "platform/system/Classes.h"

class TWorkerLauncher {
 public:
  virtual ~TWorkerLauncher() = default;
  // Each starts one worker with `onDone` as its completion handler, or raises when the worker
  // cannot be started. The window keeps no reference to the worker.
  virtual void LaunchPi(std::int32_t digits, plat::TNotifyEvent onDone) = 0;
  virtual void LaunchFib(std::int32_t n, plat::TNotifyEvent onDone) = 0;
};

// Starts TPiThread and TFibThread workers.
TWorkerLauncher& ThreadLauncher();
