// The registry accessor, the value factories and the UTF-8 <-> UTF-16LE conversions shared by
// every backend.
#include "platform/system/Registry.h"

#include <array>
#include <atomic>

#include "platform/system/Utf8.h"

namespace plat {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// An integer value as Windows stores it: its bytes, lowest first.
template <class Unsigned>
TRegValue LittleEndian(TRegType type, Unsigned value) {
  TRegValue result;
  result.Type = type;
  for (std::size_t byte = 0; byte < sizeof(Unsigned); ++byte) {
    result.Data.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
  }
  return result;
}

void AppendUnit(std::vector<std::uint8_t>& out, char16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// The length in bytes of a registry text up to its first null unit, or of all of it.
std::size_t TextLength(const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    if (data[i] == 0 && data[i + 1] == 0) {
      return i;
    }
  }
  return data.size();
}

TRegValue Text(TRegType type, const std::string& utf8) {
  TRegValue value;
  value.Type = type;
  value.Data = Utf8ToUtf16Le(utf8);
  AppendUnit(value.Data, 0);
  return value;
}

std::atomic<TRegistryBackend*> g_current{nullptr};

std::string InvalidDataType(const std::string& name) {
  return "Invalid data type for '" + name + "'";
}

std::string FailedToGetData(const std::string& name) {
  return "Failed to get data for '" + name + "'";
}

}  // namespace

std::vector<std::uint8_t> Utf8ToUtf16Le(const std::string& utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size() * 2);
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // An ill-formed byte becomes U+FFFD on its own, which is also what Windows makes of it
    // when it converts a name.
    const TUtf8Char c = DecodeUtf8(std::string_view(utf8).substr(pos));
    pos += c.valid ? c.length : 1;
    const char32_t cp = c.codePoint;
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      AppendUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
      AppendUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16LeToUtf8(const std::uint8_t* bytes, std::size_t byteCount) {
  std::string out;
  out.reserve(byteCount);
  const std::size_t units = byteCount / 2;
  auto unitAt = [bytes](std::size_t i) {
    return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner has no UTF-8 form.
    AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
  }
  return out;
}

TRegValue TRegValue::String(const std::string& utf8) {
  return Text(TRegType::Sz, utf8);
}

TRegValue TRegValue::ExpandString(const std::string& utf8) {
  return Text(TRegType::ExpandSz, utf8);
}

TRegValue TRegValue::Dword(std::uint32_t value) {
  return LittleEndian(TRegType::Dword, value);
}

TRegValue TRegValue::Qword(std::uint64_t value) {
  return LittleEndian(TRegType::Qword, value);
}

TRegValue TRegValue::Binary(std::vector<std::uint8_t> bytes) {
  TRegValue result;
  result.Type = TRegType::Binary;
  result.Data = std::move(bytes);
  return result;
}

TRegistryBackend& CurrentRegistry() {
  TRegistryBackend* current = g_current.load();
  return current != nullptr ? *current : SystemRegistry();
}

TScopedRegistry::TScopedRegistry(TRegistryBackend& backend)
    : previous_(g_current.exchange(&backend)) {}

TScopedRegistry::~TScopedRegistry() {
  g_current.store(previous_);
}

TRegistry::TRegistry() : TRegistry(CurrentRegistry()) {}

TRegistry::TRegistry(TRegistryBackend& backend) : backend_(backend) {}

TRegistry::~TRegistry() {
  CloseKey();
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  CloseKey();
  // With no key current a leading backslash changes nothing: both forms start at the root.
  const std::string path = (!key.empty() && key.front() == '\\') ? key.substr(1) : key;
  constexpr std::array kFallBack = {TRegAccess::Read, TRegAccess::QueryAndEnumerate,
                                    TRegAccess::QueryValue};
  for (const TRegAccess access : kFallBack) {
    TRegistryBackend::KeyHandle handle = 0;
    switch (backend_.OpenKey(RootKey, path, access, handle)) {
      case TRegOpenResult::Opened:
        currentKey_ = handle;
        return true;
      case TRegOpenResult::NotFound:
        return false;
      case TRegOpenResult::AccessDenied:
        break;
    }
  }
  return false;
}

std::string TRegistry::ReadString(const std::string& name) {
  if (!currentKey_) {
    return {};
  }
  const std::optional<TRegValue> value = backend_.QueryValue(*currentKey_, name);
  // A value without data reads as empty whatever its type: there is nothing to misread.
  if (!value || value->Data.empty()) {
    return {};
  }
  if (value->Type != TRegType::Sz && value->Type != TRegType::ExpandSz) {
    throw ERegistryException(InvalidDataType(name));
  }
  // A stray odd byte at the end belongs to no character and is dropped by the conversion.
  return Utf16LeToUtf8(value->Data.data(), TextLength(value->Data));
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  if (!currentKey_) {
    throw ERegistryException(FailedToGetData(name));
  }
  const std::optional<TRegValue> value = backend_.QueryValue(*currentKey_, name);
  // Only four bytes fit the integer: anything longer cannot be fetched at all, so that is a
  // failure to read, checked before the type.
  if (!value || value->Data.size() > 4) {
    throw ERegistryException(FailedToGetData(name));
  }
  if (value->Type != TRegType::Dword) {
    throw ERegistryException(InvalidDataType(name));
  }
  // A REG_DWORD shorter than four bytes fills the low bytes; the missing high bytes are zero.
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < value->Data.size(); ++i) {
    bits |= static_cast<std::uint32_t>(value->Data[i]) << (8 * i);
  }
  return static_cast<std::int32_t>(bits);
}

void TRegistry::CloseKey() {
  if (currentKey_) {
    backend_.CloseKey(*currentKey_);
    currentKey_.reset();
  }
}

}  // namespace plat
