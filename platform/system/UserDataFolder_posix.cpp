#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/system/ProgramFacts.h"
#include "platform/system/UserDataFolder.h"

namespace plat {

namespace {

// The XDG base directory rules: a relative XDG_DATA_HOME is invalid and is ignored.
std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return xdg;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/share";
  }
  // A service started without HOME still has a home in the password database.
  const passwd* user = getpwuid(getuid());
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    return std::string(user->pw_dir) + "/.local/share";
  }
  return {};
}

}  // namespace

std::string ProgramDataFolder() {
  const std::string home = DataHome();
  return home.empty() ? home : home + "/" + kXdgDataFolderName;
}

}  // namespace plat
