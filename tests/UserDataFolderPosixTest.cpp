// Where the history goes on Linux: the XDG base directory rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/UserDataFolder.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using ScopedEnv = test_support::TScopedEnvironment;

TEST(UserDataFolder, FollowsTheXdgRules) {
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/jos\xC3\xA9", "/home/u", "/data/jos\xC3\xA9/tandrel-threads"},
      {nullptr, "/home/u", "/home/u/.local/share/tandrel-threads"},
      {"", "/home/u", "/home/u/.local/share/tandrel-threads"},
      {"relative/dir", "/home/u", "/home/u/.local/share/tandrel-threads"},  // invalid: ignored
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(plat::ProgramDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  // Without HOME, the password database still knows the user's home.
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  const std::string folder = plat::ProgramDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_NE(folder.find("/.local/share/tandrel-threads"), std::string::npos);
}

}  // namespace
