// Windows: the temporary file created with CREATE_NEW, FlushFileBuffers before the name, and the
// name claimed with MoveFileExW without MOVEFILE_REPLACE_EXISTING, which fails when it is taken.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cwchar>

#include "platform/system/Interrupt.h"
#include "platform/system/NewFile.h"
#include "platform/system/SystemError_win32.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

int RenameNoReplace(const std::string& from, const std::string& to) {
  // The new name is written through to the disk before the call returns.
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return ErrnoOfSystemError(GetLastError());
}

int LinkNoReplace(const std::string& from, const std::string& to) {
  if (!CreateHardLinkW(Widen(to).c_str(), Widen(from).c_str(), nullptr)) {
    return ErrnoOfSystemError(GetLastError());
  }
  DeleteFileW(Widen(from).c_str());
  return 0;
}

std::FILE* TNewFile::CreateTemporary() {
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t unique[64];
    _snwprintf(unique, 64, L"\\.run-%lx-%lx-%lx.partial", GetCurrentProcessId(),
               static_cast<unsigned long>(GetTickCount()),
               static_cast<unsigned long>(InterlockedIncrement(&counter)));
    unique[63] = L'\0';
    const std::wstring name = Widen(folder_) + unique;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) {
        continue;
      }
      errno = ErrnoOfSystemError(GetLastError());
      return nullptr;
    }
    temporary_ = Narrow(name);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    std::FILE* stream = fd == -1 ? nullptr : _fdopen(fd, "wb");
    if (stream == nullptr) {
      if (fd == -1) {
        CloseHandle(file);
      } else {
        _close(fd);
      }
      DeleteFileW(name.c_str());
      temporary_.clear();
      errno = EIO;
    }
    return stream;
  }
  errno = EEXIST;
  return nullptr;
}

bool TNewFile::SyncToDisk(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (!FlushFileBuffers(handle)) {
    errno = ErrnoOfSystemError(GetLastError());
    return false;
  }
  return true;
}

// MOVEFILE_WRITE_THROUGH has already made the new name lasting.
void TNewFile::SyncFolder(const std::string&) {}

void TNewFile::RemoveTemporary() {
  if (!temporary_.empty()) {
    DeleteFileW(Widen(temporary_).c_str());
    temporary_.clear();
  }
  ReleaseTemporaryFile(guard_);
  guard_ = -1;
}

}  // namespace plat
