/*
 * Widens both the path and the mode, because _wfopen takes only wide strings.
 */
#include "platform/FilePath.h"

#include "platform/Utf16_win32.h"

namespace plat {

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  return _wfopen(Widen(utf8Path).c_str(), Widen(mode).c_str());
}

}  // namespace plat
