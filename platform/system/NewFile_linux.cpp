// Linux: the temporary file opened with O_EXCL, fsync before the name, and the name claimed with
// renameat2(RENAME_NOREPLACE), or link(2) where the file system does not take that flag.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/system/Interrupt.h"
#include "platform/system/NewFile.h"

namespace plat {

int LinkNoReplace(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) {
    return errno;
  }
  unlink(from.c_str());
  return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // EINVAL: a file system that does not know the flag (NFS, many FUSE ones); ENOSYS: a kernel
  // or a sandbox without the call. Both still have hard links, which never replace a name.
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    return LinkNoReplace(from, to);
  }
  return errno;
}

std::FILE* TNewFile::CreateTemporary() {
  static std::atomic<unsigned> counter{0};
  const auto clock =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Not named like a run: whatever a crash leaves behind is never listed or counted.
    const std::string name = folder_ + "/.run-" + std::to_string(getpid()) + "-" +
                             std::to_string(clock % 1000000007ULL) + "-" +
                             std::to_string(counter.fetch_add(1)) + ".partial";
    // The mode as any new file's (the umask applies); the history's folder keeps it private.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd == -1) {
      if (errno == EEXIST) {
        continue;
      }
      return nullptr;
    }
    temporary_ = name;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      const int error = errno;
      close(fd);
      unlink(name.c_str());
      temporary_.clear();
      errno = error;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

bool TNewFile::SyncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0;
}

// The new name itself must reach the disk too, or a power cut could lose a run reported saved.
void TNewFile::SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd != -1) {
    fsync(fd);
    close(fd);
  }
}

void TNewFile::RemoveTemporary() {
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  ReleaseTemporaryFile(guard_);
  guard_ = -1;
}

}  // namespace plat
