// What TERM tells the console runner about the terminal on standard error. (A Windows console
// is asked directly and takes no TERM.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/system/Terminal.h"

namespace {

TEST(TerminalTest, NoControlCodesForADumbOrUnnamedTerminal) {
  const char* saved = std::getenv("TERM");
  const std::string restore = saved != nullptr ? saved : "";
  const std::pair<const char*, bool> cases[] = {
      {"dumb", true}, {"", true}, {nullptr, true}, {"xterm-256color", false}, {"linux", false}};
  for (const auto& [term, dumb] : cases) {
    SCOPED_TRACE(term != nullptr ? term : "(unset)");
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    EXPECT_EQ(plat::TerminalIsDumb(), dumb);
  }
  if (saved != nullptr) {
    setenv("TERM", restore.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
