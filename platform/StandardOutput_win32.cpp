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

namespace detail {

bool PrepareStandardOutputHandle() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return false;
  }
  // Our lines are UTF-8; a console shows them as such only when told so.
  if (GetFileType(output) == FILE_TYPE_CHAR) {
    SetConsoleOutputCP(CP_UTF8);
  }
  return true;
}

int WriteStandardOutputHandle(std::string_view data) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), kChunk));
    if (!WriteFile(output, data.data(), chunk, &written, nullptr)) {
      return ErrnoOf(GetLastError());
    }
    data.remove_prefix(written);
    if (InterruptRequested() && !data.empty() && written == 0) {
      return EINTR;
    }
  }
  return 0;
}

int FinishStandardOutput(bool startedClosed) {
  if (startedClosed) {
    return 0;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // A file's data reaches the disk; a console or pipe has nothing to flush.
  if (GetFileType(output) == FILE_TYPE_DISK && !FlushFileBuffers(output)) {
    return ErrnoOf(GetLastError());
  }
  return 0;
}

}  // namespace detail

}  // namespace plat
