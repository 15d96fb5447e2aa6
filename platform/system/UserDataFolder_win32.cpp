#include <cwchar>
#include <string>

#include "platform/system/ProgramFacts.h"
#include "platform/system/UserDataFolder.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

std::string ProgramDataFolder() {
  // Local, not roaming: a run's times belong to the machine that measured them. Windows sets
  // LOCALAPPDATA in every user's session (read wide: the profile's name may be "José");
  // asking the shell instead would tie the console runner to its libraries.
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local != nullptr && local[0] != L'\0') {
    return Narrow(local) + "\\" + kWindowsDataFolderName;
  }
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (profile != nullptr && profile[0] != L'\0') {
    return Narrow(profile) + "\\AppData\\Local\\" + kWindowsDataFolderName;
  }
  return {};
}

}  // namespace plat
