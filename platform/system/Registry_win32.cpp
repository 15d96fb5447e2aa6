// SystemRegistry on Windows: the real registry, through the wide-character API.
#include "platform/system/Registry.h"

// After Registry.h: windows.h defines the root key names as macros.
#include <windows.h>

namespace plat {

namespace {

std::wstring ToWide(const std::string& utf8) {
  const std::vector<std::uint8_t> bytes = Utf8ToUtf16Le(utf8);
  std::wstring wide(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return wide;
}

// The predefined handles are 32-bit values sign-extended to pointer width, as windows.h
// defines them: (HKEY)(ULONG_PTR)(LONG)0x80000002.
HKEY ToHkey(TRootKey root) {
  const auto value = static_cast<LONG>(static_cast<std::uint32_t>(root));
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value)));
}

REGSAM ToSam(TRegAccess access) {
  switch (access) {
    case TRegAccess::Read:
      return KEY_READ;
    case TRegAccess::QueryAndEnumerate:
      return STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    case TRegAccess::QueryValue:
      return KEY_QUERY_VALUE;
  }
  return KEY_QUERY_VALUE;
}

class TWindowsRegistry final : public TRegistryBackend {
 public:
  TRegOpenResult OpenKey(TRootKey root, const std::string& path, TRegAccess access,
                         KeyHandle& key) override {
    HKEY opened = nullptr;
    const LSTATUS status =
        RegOpenKeyExW(ToHkey(root), ToWide(path).c_str(), 0, ToSam(access), &opened);
    if (status == ERROR_SUCCESS) {
      key = reinterpret_cast<KeyHandle>(opened);
      return TRegOpenResult::Opened;
    }
    // Only a refusal is worth asking again with less access; any other failure (a missing
    // key, a malformed path) would fail the same way at every level.
    return status == ERROR_ACCESS_DENIED ? TRegOpenResult::AccessDenied : TRegOpenResult::NotFound;
  }

  std::optional<TRegValue> QueryValue(KeyHandle key, const std::string& name) override {
    const HKEY hkey = reinterpret_cast<HKEY>(key);
    const std::wstring wideName = ToWide(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(hkey, wideName.c_str(), nullptr, &type, nullptr, &size);
    TRegValue value;
    // Another process may enlarge the value between asking for its size and reading it.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      value.Data.resize(size);
      status = RegQueryValueExW(hkey, wideName.c_str(), nullptr, &type,
                                value.Data.empty() ? nullptr : value.Data.data(), &size);
      if (status == ERROR_SUCCESS) {
        value.Data.resize(size);
        value.Type = static_cast<TRegType>(type);
        return value;
      }
    }
    return std::nullopt;
  }

  void CloseKey(KeyHandle key) override { RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

}  // namespace

TRegistryBackend& SystemRegistry() {
  static TWindowsRegistry registry;
  return registry;
}

}  // namespace plat
