// The worker thread base in the Qt program: completions through Qt's event loop one at a time,
// errors of the work and of the handlers reported in message boxes, creation failure, shutdown.
// What needs no window is tested on every system's threads in ThreadLayerTest.cpp.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/MainThread.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Thread.h"
#include "platform/window/Forms.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestWorker.h"
#include "workloads/SortThds.h"

namespace {

using namespace std::chrono_literals;
using plat::TObject;
using plat::TThread;

// Generous: sanitizer builds on a busy machine are slow, and a hang must still end as a failure.
constexpr std::chrono::milliseconds kPatience = 30s;

// A count raised on any thread. A test waits for it either serving events, so that queued
// completions run meanwhile, or blocked, so that none can.
class Counter {
 public:
  void Add() {
    {
      std::lock_guard lock(mutex_);
      ++value_;
    }
    changed_.notify_all();
  }
  int Value() {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    value_ = 0;
  }
  bool AwaitServingEvents(int value) {
    return QTest::qWaitFor([&] { return Value() >= value; }, int(kPatience.count()));
  }
  bool AwaitBlocked(int value) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return value_ >= value; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int value_ = 0;
};

Counter destroyedWorkers;
Counter wakes;

void CountDestroyed() {
  destroyedWorkers.Add();
}
using TestWorker = TTestWorker<CountDestroyed>;

// Spins until asked to stop. Its work touches no member of its own, so it may be destroyed
// while it runs.
class SpinningWorker : public TThread {
 public:
  static inline Counter started;
  static inline std::atomic<bool> sawStop{false};

  SpinningWorker() { Start(); }
  ~SpinningWorker() override { destroyedWorkers.Add(); }

 protected:
  void Execute() override {
    started.Add();
    while (!Terminated()) {
      std::this_thread::yield();
    }
    sawStop = true;
  }
};

// Asks for a stack no system can give.
class UnstartableWorker : public TThread {
 public:
  static inline std::atomic<int> executed{0};

  UnstartableWorker(plat::TNotifyEvent onTerminate, bool freeOnTerminate) {
    FreeOnTerminate = freeOnTerminate;
    OnTerminate = std::move(onTerminate);
    Start(std::size_t{1} << 47);  // all of the user address space
  }

 protected:
  void Execute() override { ++executed; }
};

// The application's waker, which posts CheckSynchronize to the event loop, plus a count of the
// wakes: once a worker's wake is counted, its completion is queued.
void PostCheckSynchronize() {
  QMetaObject::invokeMethod(
      qApp, [] { plat::CheckSynchronize(); }, Qt::QueuedConnection);
}

class CountingWaker {
 public:
  CountingWaker() {
    wakes.Reset();
    plat::SetWakeMainThread([] {
      PostCheckSynchronize();
      wakes.Add();  // after posting: whatever the main thread posts later is served later
    });
  }
  ~CountingWaker() { plat::SetWakeMainThread(&PostCheckSynchronize); }
};

class ThreadTest : public testing::Test {
 protected:
  void SetUp() override { destroyedWorkers.Reset(); }
  void TearDown() override {
    // Workers of one test must not run into the next.
    EXPECT_TRUE(QTest::qWaitFor([] { return TThread::TerminateAll(0ms); }, int(kPatience.count())));
  }

  const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ThreadTest, FreeWorkerCompletesOnceOnTheMainThreadWhileItWaitsThenDeletesItself) {
  struct Call {
    TObject* sender;
    std::thread::id thread;
    int destroyedBefore;
  };
  std::vector<Call> calls;
  std::thread::id executedOn;
  TThread* worker = new TestWorker(
      [&](TestWorker&) { executedOn = std::this_thread::get_id(); },
      [&](TObject* sender) {
        calls.push_back({sender, std::this_thread::get_id(), destroyedWorkers.Value()});
      });

  ASSERT_TRUE(destroyedWorkers.AwaitServingEvents(1));
  QCoreApplication::processEvents();
  EXPECT_NE(executedOn, mainThread);
  EXPECT_NE(executedOn, std::thread::id());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sender, worker);
  EXPECT_EQ(calls[0].thread, mainThread);
  EXPECT_EQ(calls[0].destroyedBefore, 0);
  EXPECT_EQ(destroyedWorkers.Value(), 1);
}

TEST_F(ThreadTest, AnErrorOfTheWorkIsKeptWithTheWorkerAndTheHandlerStillRuns) {
  gui_test::ModalBoxAnswerer answerer;
  int handled = 0;
  std::exception_ptr seenByHandler;
  auto worker = std::make_unique<TestWorker>(
      [](TestWorker&) { throw plat::Exception("No memory for the digits"); },
      [&](TObject* sender) {
        ++handled;
        seenByHandler = static_cast<TThread*>(sender)->FatalException();
      },
      /*freeOnTerminate=*/false);

  ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, int(kPatience.count())));
  ASSERT_TRUE(seenByHandler);
  EXPECT_EQ(worker->FatalException(), seenByHandler);
  try {
    std::rethrow_exception(seenByHandler);
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message, "No memory for the digits");
  }
  worker.reset();  // joins the thread
  EXPECT_EQ(destroyedWorkers.Value(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(answerer.Boxes().empty()) << "a failed work is not reported";
}

TEST_F(ThreadTest, DestroyingARunningWorkerStopsItAndWaitsForIt) {
  SpinningWorker::started.Reset();
  SpinningWorker::sawStop = false;
  auto* worker = new SpinningWorker;
  ASSERT_TRUE(SpinningWorker::started.AwaitBlocked(1));  // else its work would be skipped
  delete worker;
  EXPECT_TRUE(SpinningWorker::sawStop);
}

TEST_F(ThreadTest, AnErrorOfTheHandlerIsReportedOnTheMainThreadAndTheWorkerStillEnds) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* shown;
  };
  const Case cases[] = {
      {"Exception", [] { throw plat::Exception("'abc' is not a valid integer value"); },
       "'abc' is not a valid integer value."},
      {"not an exception", [] { throw 42; }, "Unknown error."},
  };
  int ended = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui_test::ModalBoxAnswerer answerer;
    std::thread::id handledOn;
    new TestWorker({}, [&](TObject*) {
      handledOn = std::this_thread::get_id();
      c.raise();
    });
    ASSERT_TRUE(destroyedWorkers.AwaitServingEvents(++ended));
    EXPECT_EQ(handledOn, mainThread);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text.toStdString(), c.shown);
    EXPECT_EQ(answerer.Boxes()[0].title.toStdString(), plat::Application->Title);
    EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::Critical);
  }
}

TEST_F(ThreadTest, AHandlerInANestedMessageLoopKeepsTheNextCompletionWaiting) {
  CountingWaker waker;
  std::vector<std::string> events;
  const auto second = [&](TObject*) { events.push_back("second"); };
  const auto first = [&](TObject*) {
    events.push_back("first begins");
    const int wakesBefore = wakes.Value();
    new TestWorker({}, second);
    // The box closes only once the second completion is queued and its wake, posted before
    // the close, has been served inside the box's own message loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (wakes.Value() > wakesBefore && QApplication::activeModalWidget() != nullptr) {
        closer.stop();
        QMetaObject::invokeMethod(
            qApp,
            [] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              ASSERT_NE(box, nullptr);
              box->button(QMessageBox::Ok)->click();
            },
            Qt::QueuedConnection);
      }
    });
    closer.start(1);
    plat::ShowMessage("First completion");
    events.push_back("first ends");
  };
  new TestWorker({}, first);

  ASSERT_TRUE(destroyedWorkers.AwaitServingEvents(2));
  EXPECT_EQ(events, (std::vector<std::string>{"first begins", "first ends", "second"}));
}

TEST_F(ThreadTest, ThreadCreationFailureRaisesTheSystemsTextAndLeavesNoWorker) {
  UnstartableWorker::executed = 0;
  int handled = 0;
  for (const bool freeOnTerminate : {true, false}) {
    SCOPED_TRACE(freeOnTerminate ? "FreeOnTerminate" : "owned");
    std::string message;
    try {
      new UnstartableWorker([&](TObject*) { ++handled; }, freeOnTerminate);
      ADD_FAILURE() << "the thread started";
    } catch (const plat::Exception& e) {
      message = e.Message;
    }
    const std::string prefix = "Thread creation error: ";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    const std::string systemText = message.substr(prefix.size());
    bool isSystemText = false;
    for (int error = 1; error < 200 && !isSystemText; ++error) {
      isSystemText = systemText == std::strerror(error);
    }
    EXPECT_TRUE(isSystemText) << systemText;
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(UnstartableWorker::executed.load(), 0);
  EXPECT_TRUE(TThread::TerminateAll(0ms)) << "a thread that never started counts as running";
}

TEST_F(ThreadTest, TerminateAllStopsRunningWorkersAndReportsWhetherAllEndedInTime) {
  std::atomic<int> started{0};
  std::atomic<bool> release{false};
  new TestWorker(
      [&](TestWorker& self) {
        ++started;
        while (!self.Terminated()) {
          std::this_thread::yield();
        }
      },
      nullptr);
  new TestWorker(
      [&](TestWorker&) {
        ++started;
        while (!release) {  // deaf to the stop request
          std::this_thread::yield();
        }
      },
      nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return started == 2; }, int(kPatience.count())));

  EXPECT_FALSE(TThread::TerminateAll(20ms));
  ASSERT_TRUE(destroyedWorkers.AwaitBlocked(1));  // the one that heard the request
  release = true;
  EXPECT_TRUE(TThread::TerminateAll(kPatience));
  EXPECT_EQ(destroyedWorkers.Value(), 2);
}

}  // namespace
