// Windows: the folders are made with the default security of the folder they are in, which in
// the user's profile (LOCALAPPDATA) is the user's alone. A link is not followed by choice here:
// making one needs a privilege a planting user does not have.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/system/OwnFolder.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

std::string MakeOwnFolder(const std::string& path) {
  const std::wstring wide = Widen(path);
  // Each folder on the way, from the first one after the drive or the share.
  for (std::size_t at = wide.find_first_of(L"\\/", 1);; at = wide.find_first_of(L"\\/", at + 1)) {
    const std::wstring prefix = wide.substr(0, at);
    const bool root =
        prefix.empty() || prefix.back() == L':' || prefix.back() == L'\\' ||
        (prefix.rfind(L"\\\\", 0) == 0 && prefix.find(L'\\', 2) == std::wstring::npos);
    if (!root && !CreateDirectoryW(prefix.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::strerror(GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT);
    }
    if (at == std::wstring::npos) {
      break;
    }
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return std::strerror(ENOENT);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return "'" + path + "': " + std::strerror(ENOTDIR);
  }
  return {};
}

}  // namespace plat
