// Windows: the same whole-or-nothing replacement as on POSIX systems, with the wide file API so
// that any path the user can type works, MoveFileExW to replace the target, and
// FlushFileBuffers in place of fsync.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <cwctype>

#include "platform/system/Interrupt.h"
#include "platform/system/SafeFile.h"
#include "platform/system/SystemError_win32.h"
#include "platform/system/Utf16_win32.h"

namespace plat {

namespace {

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  if (slash == std::wstring::npos) {
    return L".";
  }
  if (slash == 0 || (slash == 2 && path[1] == L':')) {
    return path.substr(0, slash + 1);  // "\" or "C:\"
  }
  return path.substr(0, slash);
}

// A name beside `path` that no other file has yet, created empty and open for writing.
HANDLE CreateUniqueBeside(const std::wstring& path, const wchar_t* suffix, DWORD flags,
                          std::wstring& created) {
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t unique[64];
    _snwprintf(unique, 64, L"%ls.%lx%lx", suffix, GetCurrentProcessId(),
               static_cast<unsigned long>(InterlockedIncrement(&counter)));
    unique[63] = L'\0';
    std::wstring name = path + unique;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      created = std::move(name);
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  errno = ErrnoOfSystemError(GetLastError());
  return INVALID_HANDLE_VALUE;
}

// Whether a name in the device namespace (after "\\.\" or "\\?\") is a path on a volume or a
// share: "C:\dir\r.json", "UNC\server\share\r.json", or a volume's GUID name with a path.
bool FileSystemPath(const std::wstring& rest) {
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (rest.size() > 3 && iswalpha(rest[0]) && rest[1] == L':' && separator(rest[2])) {
    return true;
  }
  std::wstring head = rest.substr(0, rest.find_first_of(L"\\/"));
  for (wchar_t& c : head) {
    c = static_cast<wchar_t>(towupper(c));
  }
  // Something must follow: "\\.\UNC" alone is no file.
  return head.size() + 1 < rest.size() &&
         (head == L"UNC" || (head.rfind(L"VOLUME{", 0) == 0 && head.back() == L'}'));
}

// A device (NUL, CON, COM1, ...) or a device's name in the device namespace (\\.\pipe\x,
// \\.\COM3, \\.\C:): written into as it is, never replaced. A file named through that
// namespace (\\.\C:\r.json) is a file like any other, replaced whole: what the name leads to
// decides, not its spelling. Told from the name, since opening a pipe to look at it would take
// one of its server's instances.
bool WrittenInPlace(const std::wstring& path) {
  if (path.size() >= 4 && (path[0] == L'\\' || path[0] == L'/') &&
      (path[1] == L'\\' || path[1] == L'/') && (path[2] == L'.' || path[2] == L'?') &&
      (path[3] == L'\\' || path[3] == L'/')) {
    return !FileSystemPath(path.substr(4));
  }
  const std::size_t slash = path.find_last_of(L"/\\:");
  std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  for (wchar_t& c : name) {
    c = static_cast<wchar_t>(towupper(c));
  }
  for (const wchar_t* device : {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"}) {
    if (name == device) {
      return true;
    }
  }
  return name.size() == 4 && (name.rfind(L"COM", 0) == 0 || name.rfind(L"LPT", 0) == 0) &&
         name[3] >= L'1' && name[3] <= L'9';
}

// The volume and file index of an open file, which stay the same whatever name leads to it.
std::string IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information)) {
    return {};
  }
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string((static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                        information.nFileIndexLow);
}

std::string IdentityOf(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::string identity = IdentityOf(file);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
  return identity;
}

std::FILE* StreamOf(HANDLE file, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
  if (fd == -1) {
    CloseHandle(file);
    errno = EIO;
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    _close(fd);
    errno = EIO;
  }
  return stream;
}

}  // namespace

std::string CheckFileDestination(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (WrittenInPlace(wide)) {
    return {};
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::strerror(EISDIR);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return std::strerror(EACCES);
    }
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return std::strerror(ErrnoOfSystemError(GetLastError()));
  }
  const DWORD folder = GetFileAttributesW(Folder(wide).c_str());
  if (folder == INVALID_FILE_ATTRIBUTES) {
    return std::strerror(ErrnoOfSystemError(GetLastError()));
  }
  if ((folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::strerror(ENOTDIR);
  }
  return {};
}

std::string FileIdentity(const std::string& path) {
  if (path == "-") {
    const std::string identity = IdentityOf(GetStdHandle(STD_OUTPUT_HANDLE));
    return identity.empty() ? "-" : identity;
  }
  std::wstring wide = Widen(path);
  if (WrittenInPlace(wide)) {
    for (wchar_t& c : wide) {
      c = static_cast<wchar_t>(towupper(c));
    }
    return Narrow(wide);
  }
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return IdentityOf(wide);
  }
  const std::string folder = IdentityOf(Folder(wide));
  const std::size_t slash = wide.find_last_of(L"/\\");
  std::wstring name = wide.substr(slash == std::wstring::npos ? 0 : slash + 1);
  for (wchar_t& c : name) {
    c = static_cast<wchar_t>(towupper(c));  // names that differ only in case name one file
  }
  return folder.empty() ? std::string() : folder + "/" + Narrow(name);
}

std::FILE* OpenScratchFile(const std::string& besidePath) {
  std::wstring base;
  if (besidePath.empty() || besidePath == "-" || WrittenInPlace(Widen(besidePath))) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
      errno = ENOENT;
      return nullptr;
    }
    base = std::wstring(folder, length) + L"tandrel";
  } else {
    base = Widen(besidePath);
  }
  std::wstring created;
  // Deleted by the system when closed, however the program ends.
  const HANDLE file = CreateUniqueBeside(
      base, L".records", FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, created);
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  return StreamOf(file, "w+b");
}

void TSafeFile::RemoveTemporary() {
  if (!temporary_.empty()) {
    DeleteFileW(Widen(temporary_).c_str());
    temporary_.clear();
  }
  ReleaseTemporaryFile(guard_);
  guard_ = -1;
}

std::FILE* TSafeFile::OpenDestination(bool& inPlace) {
  const std::wstring wide = Widen(path_);
  inPlace = WrittenInPlace(wide);
  if (inPlace) {
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      errno = ErrnoOfSystemError(GetLastError());
      return nullptr;
    }
    return StreamOf(file, "wb");
  }
  target_ = path_;
  std::wstring created;
  const HANDLE file = CreateUniqueBeside(wide, L".tmp", FILE_ATTRIBUTE_NORMAL, created);
  if (file == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  temporary_ = Narrow(created);
  return StreamOf(file, "wb");
}

bool TSafeFile::SyncToDisk(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (!FlushFileBuffers(handle)) {
    errno = ErrnoOfSystemError(GetLastError());
    return false;
  }
  return true;
}

bool TSafeFile::RenameOver(const std::string& from, const std::string& to) {
  if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    errno = ErrnoOfSystemError(GetLastError());
    return false;
  }
  return true;
}

}  // namespace plat
