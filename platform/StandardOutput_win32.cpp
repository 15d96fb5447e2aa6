// Windows: there is no SIGPIPE; a reader that went away shows as ERROR_NO_DATA or
// ERROR_BROKEN_PIPE, which is reported as EPIPE like on POSIX systems. A write to a pipe that
// nobody reads blocks in WriteFile and cannot be given up on the way poll allows; Ctrl-C then
// takes effect once the reader takes the chunk, or through the second Ctrl-C that ends the
// program at once.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/Interrupt.h"
#include "platform/StandardOutput.h"

namespace plat {

namespace {

int gError = 0;
bool gStartedClosed = false;

// Small enough that a pipe with room left takes a chunk without waiting long.
constexpr DWORD kChunk = 4096;

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

}  // namespace

void PrepareStandardOutput() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  gStartedClosed = output == nullptr || output == INVALID_HANDLE_VALUE;
  // Our lines are UTF-8; a console shows them as such only when told so.
  if (!gStartedClosed && GetFileType(output) == FILE_TYPE_CHAR) {
    SetConsoleOutputCP(CP_UTF8);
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
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), kChunk));
    if (!WriteFile(output, data.data(), chunk, &written, nullptr)) {
      gError = ErrnoOf(GetLastError());
      return false;
    }
    data.remove_prefix(written);
    if (InterruptRequested() && !data.empty() && written == 0) {
      gError = EINTR;
      return false;
    }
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
  if (error == 0 && !gStartedClosed) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // A file's data reaches the disk; a console or pipe has nothing to flush.
    if (GetFileType(output) == FILE_TYPE_DISK && !FlushFileBuffers(output)) {
      error = ErrnoOf(GetLastError());
    }
  }
  return error == EINTR ? 0 : error;
}

}  // namespace plat
