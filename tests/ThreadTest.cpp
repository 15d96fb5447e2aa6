// The worker thread base in the Qt program: completions through Qt's event loop one at a time,
// and errors of the work and of the handlers reported in message boxes. What needs no window
// (completion on the main thread, stopping, creation failure, shutdown) is tested on every
// system's threads in ThreadLayerTest.cpp.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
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

}  // namespace
