// What standard output keeps on every system: whether the program started without it, and the
// first write that failed, after which nothing more is written. The backends do the writing.
#include "platform/system/StandardOutput.h"

#include <cerrno>
#include <cstdio>

namespace plat {

namespace {

int gError = 0;
bool gStartedClosed = false;

}  // namespace

void PrepareStandardOutput() {
  gStartedClosed = !detail::PrepareStandardOutputHandle();
}

bool WriteStandardOutput(std::string_view data) {
  if (gError != 0) {
    return false;
  }
  if (gStartedClosed) {
    gError = EBADF;
    return false;
  }
  gError = detail::WriteStandardOutputHandle(data);
  return gError == 0;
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
  const int finishing = detail::FinishStandardOutput(gStartedClosed);
  if (error == 0) {
    error = finishing;
  }
  // Output given up on after Ctrl-C is the interrupt's doing, which the exit status reports.
  return error == EINTR ? 0 : error;
}

}  // namespace plat
