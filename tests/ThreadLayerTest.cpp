// The thread layer on its own, without any window backend: the test is the main thread and
// serves the queued completions itself. Runs on every system's native threads (POSIX threads on
// Linux, Win32 threads on Windows): completion on the main thread while the worker waits, a
// handler's error going through the installed dispatch, stopping, creation failure, and the
// Fibonacci worker's stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/MainThread.h"
#include "platform/system/SysUtils.h"
#include "platform/system/SystemError.h"
#include "platform/system/Thread.h"
#include "tests/support/TestWorker.h"
#include "workloads/FibKernel.h"
#include "workloads/ResultSink.h"
#include "workloads/SortThds.h"

namespace {

using namespace std::chrono_literals;
using plat::TObject;
using plat::TThread;

// Generous: sanitizer builds and Wine on a busy machine are slow, and a hang must still end as
// a failure.
constexpr auto kPatience = 30s;

// The main thread's side: woken by a queued completion, it runs the queue. A test waits for a
// condition either serving (completions run meanwhile) or not (none can).
class MainLoop {
 public:
  MainLoop() {
    plat::SetWakeMainThread([this] {
      {
        std::lock_guard lock(mutex_);
        ++wakes_;
      }
      changed_.notify_all();
    });
  }
  ~MainLoop() {
    plat::SetWakeMainThread(nullptr);
    plat::SetMainThreadDispatch(nullptr);
  }

  // Serves completions until `done` holds; false if it never does.
  bool ServeUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10ms, [&] { return wakes_ > served_; });
        served_ = wakes_;
      }
      plat::CheckSynchronize();
      if (std::chrono::steady_clock::now() > deadline) {
        return done();
      }
    }
    return true;
  }

  // Waits without serving, for something a worker does on its own.
  bool AwaitBlocked(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }

  int Wakes() {
    std::lock_guard lock(mutex_);
    return wakes_;
  }

  // Waits without serving until the main thread has been woken more than `wakes` times.
  bool AwaitWakesAbove(int wakes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return wakes_ > wakes; });
  }

  // Lets AwaitBlocked re-check its condition after a worker changed something.
  void Poke() {
    { std::lock_guard lock(mutex_); }  // a waiter between its check and its wait hears it
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int wakes_ = 0;
  int served_ = 0;
};

std::atomic<int> destroyed{0};

void CountDestroyed() {
  ++destroyed;
}
using TestWorker = TTestWorker<CountDestroyed>;

// Asked to stop before its thread begins.
class StoppedWorker : public TThread {
 public:
  explicit StoppedWorker(plat::TNotifyEvent onTerminate) {
    FreeOnTerminate = true;
    OnTerminate = std::move(onTerminate);
    Terminate();
    Start();
  }
  ~StoppedWorker() override { CountDestroyed(); }
  static inline std::atomic<int> executed{0};

 protected:
  void Execute() override { ++executed; }
};

// Waits for something workers do on their own, serving nothing meanwhile.
bool AwaitUnserved(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return done();
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class ThreadLayerTest : public testing::Test {
 protected:
  void SetUp() override { destroyed = 0; }
  void TearDown() override {
    // Workers of one test must not run into the next.
    EXPECT_TRUE(loop.ServeUntil([] { return TThread::TerminateAll(0ms); }));
  }

  MainLoop loop;
  const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ThreadLayerTest, TheCompletionRunsOnTheMainThreadWhileTheWorkerWaits) {
  for (const bool freeOnTerminate : {true, false}) {
    SCOPED_TRACE(freeOnTerminate ? "FreeOnTerminate" : "owned");
    destroyed = 0;
    const int wakesBefore = loop.Wakes();
    std::thread::id workedOn;
    std::thread::id completedOn;
    TObject* sender = nullptr;
    int destroyedBeforeCompletion = -1;
    int completions = 0;
    auto* worker = new TestWorker([&](TestWorker&) { workedOn = std::this_thread::get_id(); },
                                  [&](TObject* s) {
                                    completedOn = std::this_thread::get_id();
                                    sender = s;
                                    destroyedBeforeCompletion = destroyed;
                                    ++completions;
                                  },
                                  freeOnTerminate);
    // Nothing completes until the main thread serves the queue, however long it takes.
    ASSERT_TRUE(loop.AwaitWakesAbove(wakesBefore));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(destroyed.load(), 0);

    if (freeOnTerminate) {
      ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 1; }));
    } else {
      ASSERT_TRUE(loop.ServeUntil([&] { return completions == 1; }));
      delete worker;  // joins the thread
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sender, worker);
    EXPECT_EQ(completedOn, mainThread);
    EXPECT_NE(workedOn, mainThread);
    EXPECT_NE(workedOn, std::thread::id());
    EXPECT_EQ(destroyedBeforeCompletion, 0);
    EXPECT_EQ(destroyed.load(), 1);
  }
}

TEST_F(ThreadLayerTest, AHandlersErrorGoesToTheInstalledDispatchAndTheWorkerStillEnds) {
  std::vector<std::string> reported;
  plat::SetMainThreadDispatch([&](const plat::TNotifyEvent& handler, TObject* sender) {
    try {
      handler(sender);
    } catch (const plat::Exception& e) {
      reported.push_back(e.Message);
    }
  });
  std::atomic<bool> stillRan{false};
  new TestWorker([](TestWorker&) { throw plat::Exception("The work failed"); },
                 [&](TObject* sender) {
                   stillRan = static_cast<TThread*>(sender)->FatalException() != nullptr;
                   throw plat::Exception("The handler failed");
                 });
  ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 1; }));
  EXPECT_TRUE(stillRan) << "the work's error is kept with the worker for its handler";
  EXPECT_EQ(reported, std::vector<std::string>{"The handler failed"});
}

TEST_F(ThreadLayerTest, WithoutADispatchAHandlersErrorIsWrittenAndTheWorkerReleased) {
  testing::internal::CaptureStderr();
  new TestWorker({}, [](TObject*) { throw plat::Exception("The handler failed"); });
  const bool ended = loop.ServeUntil([] { return destroyed == 1; });
  const std::string written = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended);
  EXPECT_EQ(written, "The handler failed.\n");
}

// The error report of every backend: the stored message whole. what() used to end it at a
// NUL byte quoted in it, and the report then read "'4.".
TEST_F(ThreadLayerTest, WithoutADispatchAHandlersErrorIsWrittenWholePastANulByte) {
  testing::internal::CaptureStderr();
  plat::DispatchOnMainThread([](TObject*) { plat::StrToInt(std::string("4\0 2", 4)); }, nullptr);
  const std::string written = testing::internal::GetCapturedStderr();
  const char expected[] = "'4\0 2' is not a valid integer value.\n";
  EXPECT_EQ(written, std::string(expected, sizeof expected - 1));
}

TEST_F(ThreadLayerTest, StopRequestedBeforeTheThreadBeginsSkipsTheWorkButNotTheCompletion) {
  int handled = 0;
  new StoppedWorker([&](TObject*) { ++handled; });
  ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 1; }));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(StoppedWorker::executed.load(), 0);
}

TEST_F(ThreadLayerTest, ClosingTheQueueReleasesWaitingWorkersAndRefusesLaterCallsUntilReopened) {
  struct Reopen {
    ~Reopen() { plat::ReopenMainThreadQueue(); }  // the tests after this one need it open
  } reopen;
  int handled = 0;
  const auto count = [&](TObject*) { ++handled; };

  const int wakesBefore = loop.Wakes();
  new TestWorker({}, count);
  ASSERT_TRUE(loop.AwaitWakesAbove(wakesBefore));  // its completion is queued, and unserved
  plat::CloseMainThreadQueue();
  ASSERT_TRUE(AwaitUnserved([] { return destroyed == 1; }));

  // A call made after the close returns at once: the main thread serves nothing meanwhile.
  std::atomic<int> accepted{-1};
  std::atomic<bool> ran{false};
  const auto synchronizeOnce = [&](TestWorker&) {
    accepted = plat::Synchronize([&] { ran = true; });
  };
  new TestWorker(synchronizeOnce, count);
  ASSERT_TRUE(AwaitUnserved([] { return destroyed == 2; }));
  EXPECT_EQ(accepted.load(), 0);
  EXPECT_FALSE(ran);
  plat::CheckSynchronize();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(loop.Wakes(), wakesBefore + 1);

  plat::ReopenMainThreadQueue();
  new TestWorker(synchronizeOnce, count);
  ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 3; }));
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_TRUE(ran);
  EXPECT_EQ(handled, 1);
}

TEST_F(ThreadLayerTest, StoppingReachesRunningWorkersAndTerminateAllReportsStragglers) {
  std::atomic<int> started{0};
  std::atomic<bool> release{false};
  const auto spin = [&](TestWorker& self) {
    ++started;
    while (!self.Terminated()) {
      std::this_thread::yield();
    }
  };
  // Owned, destroyed while it runs: the destructor stops it and waits for it.
  auto* owned = new TestWorker(spin, nullptr, /*freeOnTerminate=*/false);
  new TestWorker(spin, nullptr);
  new TestWorker(
      [&](TestWorker&) {
        ++started;
        while (!release) {  // deaf to the stop request
          std::this_thread::yield();
        }
      },
      nullptr);
  ASSERT_TRUE(loop.ServeUntil([&] { return started == 3; }));

  delete owned;
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_FALSE(TThread::TerminateAll(20ms));
  ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 2; }));  // the one that heard it
  release = true;
  EXPECT_TRUE(TThread::TerminateAll(kPatience));
  ASSERT_TRUE(loop.ServeUntil([] { return destroyed == 3; }));
}

TEST_F(ThreadLayerTest, ACreationFailureRaisesTheSystemsTextAndLeavesNoWorker) {
  int completions = 0;
  std::atomic<int> executed{0};
  for (const bool freeOnTerminate : {true, false}) {
    SCOPED_TRACE(freeOnTerminate ? "FreeOnTerminate" : "owned");
    std::string message;
    try {
      // All of the user address space as stack: no system can give it.
      new TestWorker([&](TestWorker&) { ++executed; }, [&](TObject*) { ++completions; },
                     freeOnTerminate, std::size_t{1} << 47);
      ADD_FAILURE() << "the thread started";
    } catch (const plat::Exception& e) {
      message = e.Message;
    }
    const std::string prefix = "Thread creation error: ";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    const std::string systemText = message.substr(prefix.size());
    EXPECT_FALSE(systemText.empty());
    bool isSystemText = false;
    for (int error = 1; error < 200 && !isSystemText; ++error) {
      isSystemText = systemText == plat::SystemErrorText(error);
    }
    EXPECT_TRUE(isSystemText) << systemText;
  }
  plat::CheckSynchronize();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(executed.load(), 0);
  EXPECT_TRUE(TThread::TerminateAll(0ms)) << "a thread that never started counts as running";
}

TEST_F(ThreadLayerTest, TheWorkloadWorkersCompleteWithTheirResultsOnTheMainThread) {
  std::vector<std::string> completed;
  new TPiThread(100, [&](TObject* sender) {
    completed.push_back(dynamic_cast<TPiThread*>(sender) != nullptr ? "Pi" : "?");
  });
  new TFibThread(25, [&](TObject* sender) {
    completed.push_back(dynamic_cast<TFibThread*>(sender) != nullptr ? "Fib" : "?");
  });
  ASSERT_TRUE(loop.ServeUntil([&] { return completed.size() == 2; }));
  std::sort(completed.begin(), completed.end());
  EXPECT_EQ(completed, (std::vector<std::string>{"Fib", "Pi"}));
}

// Raises the stop flag in the call that completes the first descent, kMaxN - 1 activations
// deep, so the deepest nesting happens and the rest of the tree returns at once.
struct FirstDescentProbe {
  static inline std::atomic<std::int64_t> calls{0};
  static inline std::atomic<bool> stop{false};

  static void OnCall() noexcept {
    if (calls.fetch_add(1, std::memory_order_relaxed) + 1 == TFibThread::kMaxN - 1) {
      stop.store(true, std::memory_order_relaxed);
    }
  }
};

// The frames differ between the systems' calling conventions (Windows reserves shadow space
// and saves more registers), so the bound is checked on each system's own threads.
TEST_F(ThreadLayerTest, TheFibonacciStackHoldsTheDeepestDescentOfTheLargestN) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer shadows each thread's call stack with room for 65,536 frames and crashes
  // beyond that, whatever the real stack holds.
  GTEST_SKIP() << "deeper than ThreadSanitizer can follow";
#endif
  FirstDescentProbe::calls = 0;
  FirstDescentProbe::stop = false;
  std::atomic<bool> finished{false};
  TestWorker worker(
      [&](TestWorker&) {
        workloads::KeepResult(
            workloads::BasicFib<FirstDescentProbe>(TFibThread::kMaxN, FirstDescentProbe::stop));
        finished = true;
        loop.Poke();
      },
      nullptr, /*freeOnTerminate=*/false, TFibThread::StackBytesFor(TFibThread::kMaxN));
  ASSERT_TRUE(loop.AwaitBlocked([&] { return finished.load(); }));
  // n - 1 calls down, then one at once-returning second call for each level from 3 to n.
  EXPECT_EQ(FirstDescentProbe::calls.load(), 2 * std::int64_t{TFibThread::kMaxN} - 3);
}

TEST_F(ThreadLayerTest, TheLargestFibonacciNIsAcceptedAndOneMoreRefusedBeforeAnyThread) {
  EXPECT_NO_THROW(TFibThread::CheckN(TFibThread::kMaxN));
  EXPECT_NO_THROW(TFibThread::CheckN(1));
  for (const std::int32_t n : {TFibThread::kMaxN + 1, INT32_MAX}) {
    SCOPED_TRACE(n);
    try {
      TFibThread::CheckN(n);
      ADD_FAILURE() << "accepted";
    } catch (const plat::Exception& e) {
      EXPECT_EQ(e.Message, "The Fibonacci argument n must be at most 100000");
    }
  }
  // The worker checks before its thread starts: no thread, no completion.
  int handled = 0;
  EXPECT_THROW(new TFibThread(TFibThread::kMaxN + 1, [&](TObject*) { ++handled; }),
               plat::Exception);
  plat::CheckSynchronize();
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(TThread::TerminateAll(0ms));
}

}  // namespace
