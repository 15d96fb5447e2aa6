#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/SafeFile.h"

namespace plat {

namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string CheckFileDestination(const std::string& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) {
      return std::strerror(EISDIR);
    }
    // The rename would replace a file the user may not write: refuse, as writing it would.
    if (access(path.c_str(), W_OK) != 0) {
      return std::strerror(errno);
    }
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const std::string folder = Folder(path);
  struct stat directory {};
  if (stat(folder.c_str(), &directory) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISDIR(directory.st_mode)) {
    return std::strerror(ENOTDIR);
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return std::strerror(errno);
  }
  return {};
}

std::FILE* OpenScratchFile(const std::string& besidePath) {
  if (besidePath.empty()) {
    return std::tmpfile();
  }
  std::string name = besidePath + ".records.XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd == -1) {
    return nullptr;
  }
  unlink(name.c_str());  // nothing is left behind, however the program ends
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

TSafeFile::~TSafeFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
  }
}

bool TSafeFile::Open() {
  std::string name = path_ + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd == -1) {
    return Fail();
  }
  temporary_ = name;
  // mkstemp creates the file for its owner only; a report is as readable as any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    return Fail();
  }
  return true;
}

bool TSafeFile::SyncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0;
}

bool TSafeFile::RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace plat
