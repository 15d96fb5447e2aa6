#include "platform/FilePath.h"

namespace plat {

// File names are bytes here, and the program's strings are the bytes the user typed.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
  return std::fopen(utf8Path.c_str(), mode);
}

}  // namespace plat
