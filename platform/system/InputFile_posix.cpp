// POSIX: the file is opened without blocking, so that a FIFO nobody writes to cannot hold the
// open, and every wait for data is a poll of at most kTickMs that looks at the interrupt flag
// in between.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/system/InputFile.h"
#include "platform/system/Interrupt.h"

namespace plat {

namespace {

constexpr int kTickMs = 20;
// How long a FIFO may stay without a writer: a writer started just before us (`cat r.json >
// fifo &`) is blocked in its open until ours and needs a moment to wake, but a FIFO that
// nobody writes to must not keep the program waiting.
constexpr std::chrono::milliseconds kWriterGrace{1000};

class TDescriptor {
 public:
  explicit TDescriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~TDescriptor() {
    if (owned_ && fd_ != -1) {
      close(fd_);
    }
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

// Waits for data or the writer's end, looking at the interrupt flag every kTickMs; false when
// interrupted.
bool AwaitData(int fd) {
  while (!InterruptRequested()) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kTickMs) > 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ReadInputFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  const bool standardInput = path == "-";
  // Standard input is left blocking: its O_NONBLOCK would be the shell's too. Every read of it
  // waits in poll first instead.
  const TDescriptor file(standardInput
                             ? STDIN_FILENO
                             : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                         !standardInput);
  const int fd = file.Get();
  struct stat info {};
  if (fd == -1 || fstat(fd, &info) != 0) {
    return std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) {
    return std::strerror(EISDIR);
  }
  const bool pipe = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  // A terminal is allowed as standard input only: a report pasted and ended with Ctrl-D.
  if (!S_ISREG(info.st_mode) && !pipe && !(standardInput && isatty(fd))) {
    return "not a regular file or a pipe";
  }
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > limit) {
    return detail::TooLargeReason(limit);
  }

  const auto opened = std::chrono::steady_clock::now();
  bool writerSeen = standardInput || !pipe;
  char buffer[1 << 16];
  for (;;) {
    if (InterruptRequested() || (standardInput && !AwaitData(fd))) {
      return "interrupted";
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      writerSeen = true;
      if (text.size() + static_cast<std::size_t>(got) > limit) {
        text.clear();
        return detail::TooLargeReason(limit);
      }
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      // The end, or a FIFO that no writer has opened yet: reading it without a writer ends at
      // once, and poll reports nothing until a writer came and went.
      if (writerSeen || !text.empty()) {
        return {};
      }
      if (std::chrono::steady_clock::now() - opened > kWriterGrace) {
        return "a pipe that nothing was written to";
      }
      poll(nullptr, 0, kTickMs);  // a pause before the next look
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      writerSeen = true;  // a writer that has not written yet
      if (!AwaitData(fd)) {
        return "interrupted";
      }
    } else if (errno != EINTR) {
      return std::strerror(errno);
    }
  }
}

}  // namespace plat
