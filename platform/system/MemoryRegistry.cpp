// TMemoryRegistry: a hive held in memory, for tests and for the machine hive built on Linux.
#include <cstdio>

#include "platform/system/Registry.h"

namespace plat {

namespace {

// Simple case folding of one UTF-16 unit, for the scripts whose letters come in plain
// upper/lower pairs: Basic Latin, Latin-1, Latin Extended-A, Greek and Cyrillic. Other
// characters compare exactly. Windows compares names by upper-casing each unit; folding both
// sides to lower case finds the same pairs.
char16_t FoldUnit(char16_t c) {
  auto inRange = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
  // Pairs laid out as upper case at even (or, with `upperOdd`, odd) code points.
  auto pairedLower = [c](bool upperOdd) {
    const bool isUpper = ((c & 1) != 0) == upperOdd;
    return isUpper ? static_cast<char16_t>(c + 1) : c;
  };
  if (inRange(u'A', u'Z')) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (c < 0x80) {
    return c;
  }
  if (c == 0x00B5) {  // micro sign
    return 0x03BC;
  }
  if (inRange(0x00C0, 0x00DE) && c != 0x00D7) {
    return static_cast<char16_t>(c + 0x20);
  }
  // Latin Extended-A. U+0130 and U+0131 (dotted and dotless I) have no simple folding.
  if (inRange(0x0100, 0x012F) || inRange(0x0132, 0x0137) || inRange(0x014A, 0x0177)) {
    return pairedLower(false);
  }
  if (inRange(0x0139, 0x0148) || inRange(0x0179, 0x017E)) {
    return pairedLower(true);
  }
  if (c == 0x0178) {
    return 0x00FF;
  }
  if (c == 0x017F) {  // long s
    return u's';
  }
  // Greek.
  if (c == 0x0386) {
    return 0x03AC;
  }
  if (inRange(0x0388, 0x038A)) {
    return static_cast<char16_t>(c + 0x25);
  }
  if (c == 0x038C) {
    return 0x03CC;
  }
  if (inRange(0x038E, 0x038F)) {
    return static_cast<char16_t>(c + 0x3F);
  }
  if (inRange(0x0391, 0x03AB) && c != 0x03A2) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (c == 0x03C2) {  // final sigma
    return 0x03C3;
  }
  // Cyrillic.
  if (inRange(0x0400, 0x040F)) {
    return static_cast<char16_t>(c + 0x50);
  }
  if (inRange(0x0410, 0x042F)) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (inRange(0x0460, 0x0481) || inRange(0x048A, 0x04BF) || inRange(0x04D0, 0x052F)) {
    return pairedLower(false);
  }
  if (c == 0x04C0) {
    return 0x04CF;
  }
  if (inRange(0x04C1, 0x04CE)) {
    return pairedLower(true);
  }
  return c;
}

// Names go through UTF-16 as they would on Windows, so two spellings that Windows could not
// tell apart (such as two invalid UTF-8 sequences) name the same thing here too.
std::string Fold(const std::string& name) {
  std::vector<std::uint8_t> bytes = Utf8ToUtf16Le(name);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t folded = FoldUnit(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    bytes[i] = static_cast<std::uint8_t>(folded & 0xFF);
    bytes[i + 1] = static_cast<std::uint8_t>(folded >> 8);
  }
  return Utf16LeToUtf8(bytes.data(), bytes.size());
}

std::string KeyId(TRootKey root, const std::string& path) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08X:", static_cast<unsigned>(root));
  return prefix + Fold(path);
}

}  // namespace

void TMemoryRegistry::AddKey(TRootKey root, const std::string& path, TRegAccess granted) {
  // As in any registry, a key's ancestors, up to the root itself (the empty path), exist
  // with it.
  keys_.try_emplace(KeyId(root, ""));
  for (std::size_t sep = path.find('\\'); sep != std::string::npos;
       sep = path.find('\\', sep + 1)) {
    keys_.try_emplace(KeyId(root, path.substr(0, sep)));
  }
  keys_[KeyId(root, path)].granted = granted;
}

void TMemoryRegistry::SetValue(TRootKey root, const std::string& path, const std::string& name,
                               TRegValue value) {
  const std::string id = KeyId(root, path);
  if (keys_.find(id) == keys_.end()) {
    AddKey(root, path);
  }
  keys_[id].values[Fold(name)] = std::move(value);
}

TRegOpenResult TMemoryRegistry::OpenKey(TRootKey root, const std::string& path, TRegAccess access,
                                        KeyHandle& key) {
  accessRequests_.push_back(access);
  const auto found = keys_.find(KeyId(root, path));
  if (found == keys_.end()) {
    return TRegOpenResult::NotFound;
  }
  // The levels run from most (Read) to least (QueryValue) access.
  if (access < found->second.granted) {
    return TRegOpenResult::AccessDenied;
  }
  key = nextHandle_++;
  open_[key] = &found->second;
  return TRegOpenResult::Opened;
}

std::optional<TRegValue> TMemoryRegistry::QueryValue(KeyHandle key, const std::string& name) {
  const auto open = open_.find(key);
  if (open == open_.end()) {
    return std::nullopt;
  }
  const auto& values = open->second->values;
  const auto found = values.find(Fold(name));
  if (found == values.end()) {
    return std::nullopt;
  }
  return found->second;
}

void TMemoryRegistry::CloseKey(KeyHandle key) {
  open_.erase(key);
}

}  // namespace plat
