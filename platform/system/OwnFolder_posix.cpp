#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/system/OwnFolder.h"
#include "platform/system/SysUtils.h"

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

// Walks `path` one name at a time, as the system would resolve it, so that each link is judged
// by who made it before it is followed, and each missing folder is made private as it is made.
// Empty with `resolved` set to the folder reached, or the reason it cannot be.
std::string Walk(const std::string& path, std::string& resolved) {
  std::string current = !path.empty() && path.front() == '/' ? "/" : ".";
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
      if (length <= 0 || static_cast<std::size_t>(length) >= sizeof to) {
        return std::strerror(length < 0 ? errno : ENAMETOOLONG);
      }
      const std::string target(to, static_cast<std::size_t>(length));
      std::deque<std::string> parts = Components(target);
      pending.insert(pending.begin(), parts.begin(), parts.end());
      if (target.front() == '/') {
        current.assign(1, '/');
      }
      continue;
    }
    if (!S_ISDIR(entry.st_mode)) {
      return Quoted(next) + ": " + std::strerror(ENOTDIR);
    }
    current = next;
  }
  resolved = current;
  return {};
}

}  // namespace

std::string MakeOwnFolder(const std::string& path) {
  std::string named = path;
  while (named.size() > 1 && named.back() == '/') {
    named.pop_back();
  }
  if (named.empty() || named == "/") {
    return std::strerror(named.empty() ? ENOENT : EACCES);
  }
  const std::size_t slash = named.rfind('/');
  const std::string holderPath =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : named.substr(0, slash));
  const std::string name = named.substr(slash == std::string::npos ? 0 : slash + 1);

  // The folder holding the history must be nobody else's: its owner could swap the history for
  // a link to anywhere, and a link there is followed when its owner made it.
  std::string holder;
  std::string reason = Walk(holderPath, holder);
  if (!reason.empty()) {
    return reason;
  }
  struct stat holderStatus {};
  if (stat(holder.c_str(), &holderStatus) != 0) {
    return std::strerror(errno);
  }
  if (holderStatus.st_uid != geteuid() && holderStatus.st_uid != 0) {
    return "the folder holding " + Quoted(named) + " belongs to another user";
  }
  // The folder itself, made or reached through a link of the user's or the superuser's, must be
  // the user's: nobody else reads what is saved in it.
  std::string folder;
  reason = Walk(Joined(holder, name), folder);
  if (!reason.empty()) {
    return reason == Quoted(Joined(holder, name)) + " is a symbolic link another user made"
               ? Quoted(named) + " is a symbolic link another user made"
               : reason;
  }
  struct stat own {};
  if (stat(folder.c_str(), &own) != 0) {
    return std::strerror(errno);
  }
  if (own.st_uid != geteuid()) {
    return Quoted(folder == Joined(holder, name) ? named : folder) + " belongs to another user";
  }
  // The superuser may write anywhere: the mode says what the folder's owner wants.
  if ((own.st_mode & S_IWUSR) == 0) {
    return Quoted(named) + " is read-only";
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace plat
