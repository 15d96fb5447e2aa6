// Windows: there is no SIGPIPE; a reader that went away shows as ERROR_NO_DATA or
// ERROR_BROKEN_PIPE, which is reported as EPIPE like on POSIX systems. A write to a pipe that
// nobody reads blocks in WriteFile and cannot be given up on the way poll allows; Ctrl-C then
// takes effect once the reader takes the chunk, or through the second Ctrl-C that ends the
// program at once.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/Interrupt.h"
#include "platform/system/StandardOutput.h"
#include "platform/system/SystemError_win32.h"

namespace plat {

namespace {

// Small enough that a pipe with room left takes a chunk without waiting long.
constexpr DWORD kChunk = 4096;

// The console's output code page as the program found it, 0 while it is unchanged. The code
// page belongs to the console, not to the program: left at UTF-8, it would stay so for the
// command prompt and every program started there afterwards.
UINT gFoundCodePage = 0;

void RestoreConsoleCodePage() {
  if (gFoundCodePage != 0) {
    SetConsoleOutputCP(gFoundCodePage);
    gFoundCodePage = 0;
  }
}

// Called after the interrupt handler declines a second Ctrl-C, just before the system ends
// the process without running any exit code of the program's.
BOOL WINAPI RestoreBeforeForcedExit(DWORD) {
  RestoreConsoleCodePage();
  return FALSE;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Windows text ends its lines in CR LF, as standard error's do through the C library; the
// program's own text has bare line feeds.
std::string WithCrLf(std::string_view data) {
  std::string text;
  text.reserve(data.size() + data.size() / 32);
  for (const char c : data) {
    if (c == '\n') {
      text += '\r';
    }
    text += c;
  }
  return text;
}

}  // namespace

namespace detail {

bool PrepareStandardOutputHandle() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Our lines and messages are UTF-8; a console shows them as such only when told so, on
  // either stream.
  if (gFoundCodePage == 0 && (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE))) {
    const UINT found = GetConsoleOutputCP();
    if (found != 0 && found != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      gFoundCodePage = found;
      std::atexit(RestoreConsoleCodePage);
      SetConsoleCtrlHandler(RestoreBeforeForcedExit, TRUE);
    }
  }
  return output != nullptr && output != INVALID_HANDLE_VALUE;
}

int WriteStandardOutputHandle(std::string_view lines) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const std::string text = WithCrLf(lines);
  std::string_view data = text;
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), kChunk));
    if (!WriteFile(output, data.data(), chunk, &written, nullptr)) {
      return ErrnoOfSystemError(GetLastError());
    }
    data.remove_prefix(written);
    if (InterruptRequested() && !data.empty() && written == 0) {
      return EINTR;
    }
  }
  return 0;
}

int FinishStandardOutput(bool startedClosed) {
  RestoreConsoleCodePage();
  if (startedClosed) {
    return 0;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // A file's data reaches the disk; a console or pipe has nothing to flush.
  if (GetFileType(output) == FILE_TYPE_DISK && !FlushFileBuffers(output)) {
    return ErrnoOfSystemError(GetLastError());
  }
  return 0;
}

}  // namespace detail

bool StandardOutputIsTerminal() {
  // A console answers GetConsoleMode; a file, a pipe or NUL does not.
  return IsConsole(STD_OUTPUT_HANDLE);
}

}  // namespace plat
