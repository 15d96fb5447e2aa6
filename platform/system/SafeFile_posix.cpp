#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/system/Interrupt.h"
#include "platform/system/SafeFile.h"

namespace plat {

namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where `path` leads: the name after the symbolic links we follow, and what is there.
struct TTarget {
  int error = 0;  // an errno when the name cannot be used
  std::string name;
  bool exists = false;
  struct stat status {};
  // A regular file that only the system's link of an open descriptor leads to (its file was
  // deleted, or lies outside this process's view): it has no name to rename over, so it is
  // written where it is, emptied first.
  bool unnamed = false;
  // Devices, FIFOs and sockets are written into, and so is an unnamed regular file; other
  // regular files and new names are replaced.
  bool InPlace() const {
    return exists && !S_ISDIR(status.st_mode) && (unnamed || !S_ISREG(status.st_mode));
  }
};

// Follows a symbolic link only when its owner is the user, the superuser or the owner of the
// folder it is in, the rule the kernel's protected_symlinks applies in sticky folders: a link
// another user planted in /tmp must not make us replace a file of ours it points to.
//
// What counts is what a name leads to, not how it is spelt: /proc/self/cwd/r.json and
// /dev/../home/r.json are ordinary names of regular files, replaced whole like any other. The
// system's own links (/dev/stdout, /proc/self/fd/1) are followed like the user's while their
// text names the file they lead to; one that leads to a device, a FIFO or a socket is opened
// by its own name, since its text ("pipe:[1234]") names nothing that could be opened.
TTarget Examine(const std::string& path) {
  TTarget target;
  target.name = path;
  for (int links = 0; links <= 40; ++links) {
    struct stat link {};
    if (lstat(target.name.c_str(), &link) != 0) {
      target.error = errno == ENOENT ? 0 : errno;  // ENOENT: a new name, or a missing folder
      return target;
    }
    if (!S_ISLNK(link.st_mode)) {
      target.exists = true;
      target.status = link;
      return target;
    }
    const std::string folder = Folder(target.name);
    struct stat owner {};
    if (stat(folder.c_str(), &owner) != 0) {
      target.error = errno;
      return target;
    }
    if (link.st_uid != geteuid() && link.st_uid != 0 && link.st_uid != owner.st_uid) {
      target.error = EACCES;
      return target;
    }
    struct stat end {};
    const bool leads = stat(target.name.c_str(), &end) == 0;
    if (leads && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode)) {
      target.exists = true;
      target.status = end;
      return target;
    }
    char to[PATH_MAX];
    const ssize_t length = readlink(target.name.c_str(), to, sizeof to);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof to) {
      target.error = length < 0 ? errno : ENAMETOOLONG;
      return target;
    }
    const std::string next(to, static_cast<std::size_t>(length));
    const std::string resolved = next.front() == '/' ? next : folder + "/" + next;
    if (leads) {
      // A descriptor's link to a deleted file reads "/path (deleted)", and one to a file of
      // another mount namespace a name that is not that file here.
      struct stat there {};
      if (stat(resolved.c_str(), &there) != 0 || there.st_dev != end.st_dev ||
          there.st_ino != end.st_ino) {
        target.exists = true;
        target.status = end;
        target.unnamed = S_ISREG(end.st_mode);
        return target;
      }
    }
    target.name = resolved;
  }
  target.error = ELOOP;
  return target;
}

}  // namespace

std::string CheckFileDestination(const std::string& path) {
  const TTarget target = Examine(path);
  if (target.error != 0) {
    return std::strerror(target.error);
  }
  if (target.exists) {
    if (S_ISDIR(target.status.st_mode)) {
      return std::strerror(EISDIR);
    }
    // The rename would replace a file the user may not write: refuse, as writing it would.
    if (access(target.name.c_str(), W_OK) != 0) {
      return std::strerror(errno);
    }
    if (target.InPlace()) {
      return {};  // written into where it is: its folder does not matter
    }
  }
  const std::string folder = Folder(target.name);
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

std::string FileIdentity(const std::string& path) {
  struct stat status {};
  if (path == "-") {
    return fstat(STDOUT_FILENO, &status) == 0
               ? std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)
               : "-";
  }
  if (stat(path.c_str(), &status) == 0) {
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }
  // A new name, or a link to one: the file that writing it would create.
  const TTarget target = Examine(path);
  if (target.error != 0 || target.exists) {
    return {};
  }
  const std::size_t slash = target.name.rfind('/');
  const std::string name = slash == std::string::npos ? target.name : target.name.substr(slash + 1);
  if (stat(Folder(target.name).c_str(), &status) != 0) {
    return {};
  }
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "/" + name;
}

std::FILE* OpenScratchFile(const std::string& besidePath) {
  const TTarget target = besidePath.empty() || besidePath == "-" ? TTarget{} : Examine(besidePath);
  if (target.name.empty() || target.error != 0 || target.InPlace()) {
    return std::tmpfile();
  }
  std::string name = target.name + ".records.XXXXXX";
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

void TSafeFile::RemoveTemporary() {
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  ReleaseTemporaryFile(guard_);
  guard_ = -1;
}

std::FILE* TSafeFile::OpenDestination(bool& inPlace) {
  const TTarget target = Examine(path_);
  if (target.error != 0) {
    errno = target.error;
    return nullptr;
  }
  inPlace = target.InPlace();
  if (inPlace) {
    // No O_CREAT: whatever is there now is written into, never replaced. No O_TRUNC but for
    // a regular file, which must not keep the end of a longer previous content.
    const int fd =
        open(target.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.unnamed ? O_TRUNC : 0));
    std::FILE* file = fd == -1 ? nullptr : fdopen(fd, "wb");
    if (fd != -1 && file == nullptr) {
      const int error = errno;
      close(fd);
      errno = error;
    }
    return file;
  }
  target_ = target.name;
  // mkstemp creates the name with O_EXCL, so it never opens a file or a link already there.
  std::string name = target_ + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd == -1) {
    return nullptr;
  }
  temporary_ = name;
  guard_ = GuardTemporaryFile(temporary_);
  // A replaced file keeps its permission bits (a private report stays private); a new one is
  // as readable as any new file, where mkstemp made it its owner's only.
  mode_t mode = 0;
  if (target.exists) {
    mode = target.status.st_mode & 0777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

bool TSafeFile::SyncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0;
}

bool TSafeFile::RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace plat
