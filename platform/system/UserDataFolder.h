// Where this program keeps the user's own data between runs (the saved run history): the
// system's per-user data folder, under the program's own name.
#pragma once

#include <string>

namespace plat {

// "$XDG_DATA_HOME/tandrel-threads" (by default "~/.local/share/tandrel-threads") on Linux,
// "%LOCALAPPDATA%\Tandrel Threads" on Windows, in UTF-8. Empty when the system names no such
// folder for this user (no home at all). The folder need not exist yet.
std::string ProgramDataFolder();

}  // namespace plat
