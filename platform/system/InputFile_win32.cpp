// Windows: the wide file API, so that any path the user can type opens. A pipe is read only as
// far as PeekNamedPipe says it holds data, so that a wait for its writer looks at the
// interrupt flag in between; a disk file or the console is read as it comes.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/system/InputFile.h"
#include "platform/system/Interrupt.h"
#include "platform/system/SystemError.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

std::string ReadInputFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  const bool standardInput = path == "-";
  const std::wstring wide = standardInput ? std::wstring() : Widen(path);
  if (!standardInput) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::strerror(EISDIR);
    }
  }
  const HANDLE file = standardInput
                          ? GetStdHandle(STD_INPUT_HANDLE)
                          : CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    return SystemErrorText(static_cast<int>(GetLastError()));
  }
  struct TCloser {
    HANDLE handle;
    ~TCloser() {
      if (handle != nullptr) {
        CloseHandle(handle);
      }
    }
  } closer{standardInput ? nullptr : file};

  const DWORD type = GetFileType(file);
  const bool pipe = type == FILE_TYPE_PIPE;
  // The console only as standard input; NUL and the other devices are no documents.
  if (type != FILE_TYPE_DISK && !pipe && !(standardInput && type == FILE_TYPE_CHAR)) {
    return "not a regular file or a pipe";
  }
  LARGE_INTEGER size{};
  if (type == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      static_cast<unsigned long long>(size.QuadPart) > limit) {
    return detail::TooLargeReason(limit);
  }
  char buffer[1 << 16];
  for (;;) {
    if (InterruptRequested()) {
      return "interrupted";
    }
    DWORD wanted = sizeof buffer;
    if (pipe) {
      DWORD available = 0;
      if (!PeekNamedPipe(file, nullptr, 0, nullptr, &available, nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_BROKEN_PIPE ? std::string()
                                          : SystemErrorText(static_cast<int>(error));
      }
      if (available == 0) {
        Sleep(20);
        continue;
      }
      wanted = available < wanted ? available : wanted;
    }
    DWORD got = 0;
    if (!ReadFile(file, buffer, wanted, &got, nullptr)) {
      const DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE ? std::string() : SystemErrorText(static_cast<int>(error));
    }
    if (got == 0) {
      return {};
    }
    if (text.size() + got > limit) {
      text.clear();
      return detail::TooLargeReason(limit);
    }
    text.append(buffer, got);
  }
}

}  // namespace plat
