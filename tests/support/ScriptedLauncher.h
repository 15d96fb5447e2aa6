// Workers for tests of a test run: each runs until the test finishes it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/WorkerLauncher.h"
#include "platform/system/SysUtils.h"
#include "platform/window/Forms.h"

namespace test_support {

// Workers that run until the test finishes them; their completion reaches the window as a
// real worker's does, through the application's dispatcher on the main thread.
class ScriptedLauncher : public TWorkerLauncher {
 public:
  struct Launch {
    char kind;  // 'P' or 'F'
    std::int32_t argument;
  };

  void LaunchPi(std::int32_t digits, plat::TNotifyEvent onDone) override {
    Start('P', digits, std::move(onDone), failPi);
  }
  void LaunchFib(std::int32_t n, plat::TNotifyEvent onDone) override {
    Start('F', n, std::move(onDone), failFib);
  }

  void Finish(char kind) {
    auto running = std::find_if(running_.begin(), running_.end(),
                                [kind](const Worker& w) { return w.kind == kind; });
    ASSERT_NE(running, running_.end()) << "no running worker of kind " << kind;
    const plat::TNotifyEvent onDone = std::move(running->onDone);
    running_.erase(running);
    plat::Application->Dispatch(onDone, nullptr);
  }

  std::size_t Running() const { return running_.size(); }

  std::vector<Launch> launched;
  std::string failPi;   // when set, launching a Pi worker raises this message
  std::string failFib;  // likewise for Fibonacci

 private:
  struct Worker {
    char kind;
    plat::TNotifyEvent onDone;
  };

  void Start(char kind, std::int32_t argument, plat::TNotifyEvent onDone,
             const std::string& failure) {
    if (!failure.empty()) {
      throw plat::Exception(failure);
    }
    launched.push_back({kind, argument});
    running_.push_back({kind, std::move(onDone)});
  }

  std::vector<Worker> running_;
};

}  // namespace test_support
