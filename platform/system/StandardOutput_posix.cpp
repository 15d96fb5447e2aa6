// POSIX systems: a reader that went away shows as EPIPE once SIGPIPE is ignored, and poll waits
// for a slow reader in short steps, so that a requested interrupt is seen while it stalls.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/system/Interrupt.h"
#include "platform/system/StandardOutput.h"

namespace plat {

namespace {

// How long one wait for the reader lasts before the interrupt flag is looked at again.
constexpr int kPollMs = 50;
// Most bytes one write hands a pipe: a pipe accepts this much at once whenever poll reports
// it writable, so the write cannot block.
constexpr std::size_t kChunk = PIPE_BUF;

}  // namespace

namespace detail {

bool PrepareStandardOutputHandle() {
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) likewise shows as a write error (EFBIG), to standard output
  // or to a report, instead of killing the program with a half-written temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    const int holder = open("/dev/null", O_WRONLY);
    if (holder != -1 && holder != STDOUT_FILENO) {
      dup2(holder, STDOUT_FILENO);
      close(holder);
    }
    return false;
  }
  return true;
}

int WriteStandardOutputHandle(std::string_view data) {
  while (!data.empty()) {
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    // Once an interrupt was requested the program is ending: write what the reader takes at
    // once and drop the rest, rather than wait on a reader that may never come.
    const int waited = poll(&ready, 1, InterruptRequested() ? 0 : kPollMs);
    if (waited == 0) {
      if (InterruptRequested()) {
        return EINTR;
      }
      continue;
    }
    if (waited < 0 && errno != EINTR) {
      return errno;
    }
    if (waited < 0) {
      continue;
    }
    const ssize_t written = write(STDOUT_FILENO, data.data(), std::min(data.size(), kChunk));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int FinishStandardOutput(bool /*startedClosed*/) {
  // A file system that reports a failed write only at close (NFS) reports it here.
  if (std::fclose(stdout) != 0 && errno != EBADF) {
    return errno;
  }
  return 0;
}

}  // namespace detail

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace plat
