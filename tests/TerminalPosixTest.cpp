// What TERM tells the console runner about the terminal on standard error. (A Windows console
// is asked directly and takes no TERM.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/system/Terminal.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

TEST(TerminalTest, NoControlCodesForADumbOrUnnamedTerminal) {
  const test_support::TScopedEnvironment term("TERM", nullptr);
  const std::pair<const char*, bool> cases[] = {
      {"dumb", true}, {"", true}, {nullptr, true}, {"xterm-256color", false}, {"linux", false}};
  for (const auto& [value, dumb] : cases) {
    SCOPED_TRACE(value != nullptr ? value : "(unset)");
    term.Set(value);
    EXPECT_EQ(plat::TerminalIsDumb(), dumb);
  }
}

}  // namespace
