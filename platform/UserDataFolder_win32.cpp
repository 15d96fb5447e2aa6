#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/UserDataFolder.h"
#include "platform/Utf16_win32.h"

namespace plat {

std::string ProgramDataFolder() {
  PWSTR folder = nullptr;
  // Local, not roaming: a run's times belong to the machine that measured them.
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  std::string path;
  if (SUCCEEDED(result) && folder != nullptr) {
    path = Narrow(folder) + "\\Tandrel Threads";
  }
  CoTaskMemFree(folder);
  return path;
}

}  // namespace plat
