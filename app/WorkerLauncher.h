// How the window starts its workers. The program starts real threads; tests put scripted
// workers in their place to drive a test run step by step.
#pragma once

#include <cstdint>

#include "app/TestRecords.h"
#include "platform/system/Classes.h"
#include "workloads/SortThds.h"

class TWorkerLauncher {
 public:
  virtual ~TWorkerLauncher() = default;
  // Each starts one worker with `onDone` as its completion handler, or raises when the worker
  // cannot be started. The window keeps no reference to the worker.
  virtual void LaunchPi(std::int32_t digits, plat::TNotifyEvent onDone) = 0;
  virtual void LaunchFib(std::int32_t n, plat::TNotifyEvent onDone) = 0;
  // One worker of `workload` with `orders` (where to run, whether to keep its result). Workers
  // that cannot follow orders (a test's scripted ones) are started as LaunchPi and LaunchFib
  // start them.
  virtual void Launch(TWorkload workload, std::int32_t argument, const TWorkerOrders& orders,
                      plat::TNotifyEvent onDone) {
    (void)orders;
    if (workload == TWorkload::wlPi) {
      LaunchPi(argument, std::move(onDone));
    } else {
      LaunchFib(argument, std::move(onDone));
    }
  }
};

// Starts TPiThread and TFibThread workers.
TWorkerLauncher& ThreadLauncher();
