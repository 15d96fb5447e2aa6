// What replacing a file whole shares on every system: the writes, the order of the steps that
// replace the target, and how a failure is kept.
#include "platform/system/SafeFile.h"

#include <cerrno>
#include <cstring>

#include "platform/system/Interrupt.h"
#include "platform/system/StandardOutput.h"

namespace plat {

TSafeFile::~TSafeFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  RemoveTemporary();
}

bool TSafeFile::Open() {
  file_ = OpenScratchFile(path_);
  return file_ != nullptr || Fail();
}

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

bool TSafeFile::CopyTo(std::FILE* scratch, std::FILE* destination) {
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) {
    if (destination == nullptr) {
      WriteStandardOutput(std::string_view(buffer, got));
    } else if (std::fwrite(buffer, 1, got, destination) != got) {
      return Fail();
    }
  }
  return std::ferror(scratch) == 0 || Fail();
}

bool TSafeFile::Commit() {
  if (file_ == nullptr || !error_.empty()) {
    return false;
  }
  std::FILE* scratch = file_;
  file_ = nullptr;
  bool ok = (std::fflush(scratch) == 0 && std::fseek(scratch, 0, SEEK_SET) == 0) || Fail();
  if (ok && path_ == "-") {
    ok = CopyTo(scratch, nullptr);
  } else if (ok) {
    // The target is opened only now, so that a FIFO's reader sees nothing of a run that fails,
    // and a temporary file exists only for the moment of the copy.
    bool inPlace = false;
    std::FILE* destination = OpenDestination(inPlace);
    ok = destination != nullptr || Fail();
    if (ok) {
      // The data must be on the disk before the name points at it, or a crash right after the
      // rename could leave an empty report where the old one was.
      ok = CopyTo(scratch, destination) && (std::fflush(destination) == 0 || Fail()) &&
           (inPlace || SyncToDisk(destination) || Fail());
      if (std::fclose(destination) != 0 && ok) {
        ok = Fail();
      }
    }
    ok = ok && (inPlace || RenameOver(temporary_, target_) || Fail());
    if (ok && !inPlace) {
      ReleaseTemporaryFile(guard_);
      guard_ = -1;
      temporary_.clear();
    }
  }
  std::fclose(scratch);
  if (!ok) {
    RemoveTemporary();
  }
  return ok;
}

}  // namespace plat
