// What replacing a file whole shares on every system: the writes and how a failure is kept.
#include "platform/SafeFile.h"

#include <cerrno>
#include <cstring>

namespace plat {

bool TSafeFile::Fail() {
  if (error_.empty()) {
    error_ = std::strerror(errno != 0 ? errno : EIO);
  }
  return false;
}

bool TSafeFile::Write(std::string_view data) {
  if (file_ == nullptr || !error_.empty()) {
    return false;
  }
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    return Fail();
  }
  return true;
}

}  // namespace plat
