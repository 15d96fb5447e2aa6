#include "app/WorkerLauncher.h"

#include "workloads/SortThds.h"

namespace {

class TThreadLauncher final : public TWorkerLauncher {
 public:
  // The workers own themselves from here on and delete themselves when done.
  void LaunchPi(std::int32_t digits, plat::TNotifyEvent onDone) override {
    new TPiThread(digits, std::move(onDone));
  }
  void LaunchFib(std::int32_t n, plat::TNotifyEvent onDone) override {
    new TFibThread(n, std::move(onDone));
  }
  void Launch(TWorkload workload, std::int32_t argument, const TWorkerOrders& orders,
              plat::TNotifyEvent onDone) override {
    if (workload == TWorkload::wlPi) {
      new TPiThread(argument, std::move(onDone), orders);
    } else {
      new TFibThread(argument, std::move(onDone), orders);
    }
  }
};

}  // namespace

TWorkerLauncher& ThreadLauncher() {
  static TThreadLauncher launcher;
  return launcher;
}
