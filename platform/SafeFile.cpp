// What replacing a file whole shares on every system: the writes, the order of the steps that
// replace the target, and how a failure is kept.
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

bool TSafeFile::Commit() {
  if (file_ == nullptr || !error_.empty()) {
    return false;
  }
  // The data must be on the disk before the name points at it, or a crash right after the
  // rename could leave an empty report where the old one was.
  const bool flushed = std::fflush(file_) == 0 && SyncToDisk(file_);
  if (!flushed) {
    Fail();
  }
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0 && flushed) {
    Fail();
  }
  if (!error_.empty()) {
    return false;
  }
  if (!RenameOver(temporary_, path_)) {
    return Fail();
  }
  temporary_.clear();
  return true;
}

}  // namespace plat
