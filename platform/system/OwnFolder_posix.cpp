#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/system/OwnFolder.h"

namespace plat {

namespace {

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start && path.compare(start, end - start, ".") != 0) {
      parts.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

}  // namespace

std::string MakeOwnFolder(const std::string& path) {
  if (path.empty()) {
    return std::strerror(ENOENT);
  }
  // Walked one name at a time, as the system would resolve it, so that each link is judged by
  // who made it before it is followed, and each missing folder is made private as it is made.
  std::string current = path.front() == '/' ? "/" : ".";
  std::deque<std::string> pending = Components(path);
  int links = 0;
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.pop_front();
    const std::string next = Joined(current, name);
    struct stat entry {};
    if (lstat(next.c_str(), &entry) != 0) {
      if (errno != ENOENT) {
        return std::strerror(errno);
      }
      // Private from the first moment: there is no time at which another user could open it.
      if (mkdir(next.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::strerror(errno);
      }
      pending.push_front(name);  // made here or by another program just now: looked at again
      continue;
    }
    if (S_ISLNK(entry.st_mode)) {
      struct stat folder {};
      if (stat(current.c_str(), &folder) != 0) {
        return std::strerror(errno);
      }
      if (entry.st_uid != geteuid() && entry.st_uid != 0 && entry.st_uid != folder.st_uid) {
        return Quoted(next) + " is a symbolic link another user made";
      }
      if (++links > 40) {
        return std::strerror(ELOOP);
      }
      char to[PATH_MAX];
      const ssize_t length = readlink(next.c_str(), to, sizeof to);
      if (length < 0 || static_cast<std::size_t>(length) >= sizeof to) {
        return std::strerror(length < 0 ? errno : ENAMETOOLONG);
      }
      const std::string target(to, static_cast<std::size_t>(length));
      std::deque<std::string> parts = Components(target);
      pending.insert(pending.begin(), parts.begin(), parts.end());
      if (target.front() == '/') {
        current = "/";
      }
      continue;
    }
    if (!S_ISDIR(entry.st_mode)) {
      return Quoted(next) + ": " + std::strerror(ENOTDIR);
    }
    current = next;
  }

  // The folder the files go into, and the one holding it, must be nobody else's: another user
  // who owns either could swap the folder for a link to anywhere, or read what is saved.
  struct stat own {};
  struct stat holder {};
  if (stat(current.c_str(), &own) != 0 || stat(Joined(current, "..").c_str(), &holder) != 0) {
    return std::strerror(errno);
  }
  if (own.st_uid != geteuid()) {
    return Quoted(current) + " belongs to another user";
  }
  if (holder.st_uid != geteuid() && holder.st_uid != 0) {
    return "the folder holding " + Quoted(current) + " belongs to another user";
  }
  // The superuser may write anywhere: the mode says what the folder's owner wants.
  if ((own.st_mode & S_IWUSR) == 0) {
    return Quoted(current) + " is read-only";
  }
  if (access(current.c_str(), W_OK | X_OK) != 0) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace plat
