#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/Interrupt.h"
#include "platform/StandardOutput.h"

namespace plat {

namespace {

int gError = 0;
bool gStartedClosed = false;

// How long one wait for the reader lasts before the interrupt flag is looked at again.
constexpr int kPollMs = 50;
// Most bytes one write hands a pipe: a pipe accepts this much at once whenever poll reports
// it writable, so the write cannot block.
constexpr std::size_t kChunk = PIPE_BUF;

}  // namespace

void PrepareStandardOutput() {
  std::signal(SIGPIPE, SIG_IGN);
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    const int holder = open("/dev/null", O_WRONLY);
    if (holder != -1 && holder != STDOUT_FILENO) {
      dup2(holder, STDOUT_FILENO);
      close(holder);
    }
    gStartedClosed = true;
  }
}

bool WriteStandardOutput(std::string_view data) {
  if (gError != 0) {
    return false;
  }
  if (gStartedClosed) {
    gError = EBADF;
    return false;
  }
  while (!data.empty()) {
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    // Once an interrupt was requested the program is ending: write what the reader takes at
    // once and drop the rest, rather than wait on a reader that may never come.
    const int waited = poll(&ready, 1, InterruptRequested() ? 0 : kPollMs);
    if (waited == 0) {
      if (InterruptRequested()) {
        gError = EINTR;
        return false;
      }
      continue;
    }
    if (waited < 0 && errno != EINTR) {
      gError = errno;
      return false;
    }
    if (waited < 0) {
      continue;
    }
    const ssize_t written = write(STDOUT_FILENO, data.data(), std::min(data.size(), kChunk));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      gError = errno;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int StandardOutputError() {
  return gError;
}

int CloseStandardOutput() {
  int error = gError;
  // Whatever went through the C stream instead (a library's message) is checked as well.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (error == 0) {
      error = errno != 0 ? errno : EIO;
    }
  }
  // A file system that reports a failed write only at close (NFS) reports it here.
  if (std::fclose(stdout) != 0 && error == 0 && errno != EBADF) {
    error = errno;
  }
  return error == EINTR ? 0 : error;
}

}  // namespace plat
