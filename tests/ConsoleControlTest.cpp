// The Windows console control handler, called directly as the system calls it: Wine does not
// deliver console control events sent from another Windows process, so no test here sends one.
// (A real Ctrl-C from outside is checked by tests/cli-interrupt-under-wine.sh, through the
// signal that Wine turns into one.)
#include <gtest/gtest.h>

#include <csignal>

#include "platform/system/Interrupt.h"
#include "platform/system/Interrupt_win32.h"

namespace {

class ConsoleControlTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::InstallInterruptHandler();
    plat::ClearInterrupt();
  }
  void TearDown() override { plat::ClearInterrupt(); }
};

TEST_F(ConsoleControlTest, CtrlCAndCtrlBreakAreCaughtAsAnInterruptOnceThenLeftToTheSystem) {
  for (const DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
    SCOPED_TRACE(event);
    EXPECT_FALSE(plat::InterruptRequested());
    EXPECT_EQ(plat::OnConsoleControlEvent(event), TRUE);
    EXPECT_TRUE(plat::InterruptRequested());
    EXPECT_EQ(plat::InterruptSignal(), SIGINT);

    // A second request while the first is pending: the default handler ends the program.
    EXPECT_EQ(plat::OnConsoleControlEvent(event), FALSE);
    EXPECT_EQ(plat::InterruptSignal(), SIGINT);
    plat::ClearInterrupt();
  }
}

TEST_F(ConsoleControlTest, AClosingConsoleIsATerminationRequestUnlessOneIsPending) {
  // With an interrupt pending, the closing is left to the system and returns at once (a first
  // closing would hold the handler while the program stops its workers).
  ASSERT_EQ(plat::OnConsoleControlEvent(CTRL_C_EVENT), TRUE);
  EXPECT_EQ(plat::OnConsoleControlEvent(CTRL_CLOSE_EVENT), FALSE);
  EXPECT_EQ(plat::InterruptSignal(), SIGINT);
}

}  // namespace
