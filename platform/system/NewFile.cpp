// What making a new file and naming it shares on every system: the writes, the order of the
// steps, and how a failure is kept.
#include "platform/system/NewFile.h"

#include <cerrno>
#include <cstring>

#include "platform/system/Interrupt.h"

namespace plat {

TNewFile::~TNewFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  RemoveTemporary();
}

bool TNewFile::Fail(int error) {
  if (error_.empty()) {
    error_ = std::strerror(error != 0 ? error : EIO);
  }
  return false;
}

bool TNewFile::Open() {
  file_ = CreateTemporary();
  if (file_ == nullptr) {
    return Fail(errno);
  }
  guard_ = GuardTemporaryFile(temporary_);
  return true;
}

bool TNewFile::Write(std::string_view data) {
  if (file_ == nullptr || !error_.empty()) {
    return false;
  }
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    return Fail(errno);
  }
  return true;
}

int TNewFile::Publish(const std::string& path) {
  if (!error_.empty() || (file_ == nullptr && !closed_)) {
    return EIO;
  }
  if (!closed_) {
    // The data must be on the disk before any name points at it, or a power cut right after
    // the naming could leave an empty run where a whole one was promised.
    std::FILE* file = file_;
    file_ = nullptr;
    bool ok = (std::fflush(file) == 0 && SyncToDisk(file)) || Fail(errno);
    if (std::fclose(file) != 0 && ok) {
      ok = Fail(errno);
    }
    if (!ok) {
      RemoveTemporary();
      return EIO;
    }
    closed_ = true;
  }
  const int result = RenameNoReplace(temporary_, path);
  if (result == EEXIST) {
    return result;
  }
  if (result != 0) {
    Fail(result);
    RemoveTemporary();
    return result;
  }
  ReleaseTemporaryFile(guard_);
  guard_ = -1;
  temporary_.clear();
  SyncFolder(folder_);
  return 0;
}

}  // namespace plat
