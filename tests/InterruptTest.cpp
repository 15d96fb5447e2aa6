// Ctrl-C and termination requests: caught as a polled flag instead of ending the program, the
// first one remembered, and a second one ending the program at once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform/system/Interrupt.h"

namespace {

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::InstallInterruptHandler();
    plat::ClearInterrupt();
  }
  void TearDown() override { plat::ClearInterrupt(); }
};

TEST_F(InterruptTest, NothingRequestedUntilASignalArrives) {
  EXPECT_FALSE(plat::InterruptRequested());
  EXPECT_EQ(plat::InterruptSignal(), 0);
}

TEST_F(InterruptTest, EachSignalSetsTheFlagWithoutEndingTheProgram) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(raise(signal), 0);
    // Reaching this line at all means the signal did not end the process.
    EXPECT_TRUE(plat::InterruptRequested());
    EXPECT_EQ(plat::InterruptSignal(), signal);
    plat::ClearInterrupt();
    EXPECT_FALSE(plat::InterruptRequested());
    EXPECT_EQ(plat::InterruptSignal(), 0);
  }
}

TEST_F(InterruptTest, CallsInterruptedBySignalsAreRestarted) {
  struct sigaction current {};
  for (const int signal : {SIGINT, SIGTERM}) {
    ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
    EXPECT_NE(current.sa_flags & SA_RESTART, 0) << signal;
  }
}

using InterruptDeathTest = InterruptTest;

// A program that hangs while stopping must still die from a second Ctrl-C: the second request,
// of either kind, ends the process by its own signal as if no handler were there.
TEST_F(InterruptDeathTest, SecondRequestEndsTheProgramByTheSecondSignal) {
  struct Case {
    int first;
    int second;
  };
  for (const Case c : {Case{SIGINT, SIGINT}, Case{SIGTERM, SIGINT}, Case{SIGINT, SIGTERM}}) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    EXPECT_EXIT(
        {
          raise(c.first);
          if (plat::InterruptSignal() != c.first) {
            std::_Exit(2);
          }
          raise(c.second);
          std::_Exit(3);  // only reached when the second request was swallowed too
        },
        testing::KilledBySignal(c.second), "");
  }
}

TEST_F(InterruptDeathTest, ClearingRearmsTheHandler) {
  EXPECT_EXIT(
      {
        raise(SIGINT);
        plat::ClearInterrupt();
        raise(SIGINT);
        std::_Exit(plat::InterruptSignal() == SIGINT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
