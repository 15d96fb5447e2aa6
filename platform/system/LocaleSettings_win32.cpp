// The user's separators from the regional settings of the current user.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>
#include <string>

#include "platform/system/SysUtils.h"

namespace plat {
namespace {

std::optional<std::string> ReadLocaleText(LCTYPE item) {
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, nullptr, 0);
  if (length <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  const int written = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, wide.data(), length);
  if (written <= 0) {
    return std::nullopt;
  }
  wide.resize(static_cast<std::size_t>(written - 1));  // the terminating null
  if (wide.empty()) {
    return std::string();  // a locale without this separator
  }
  const int wideLength = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength,
                                        nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideLength, text.data(),
                          bytes, nullptr, nullptr) != bytes) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

TFormatSettings ReadSystemFormatSettings() {
  TFormatSettings settings;
  if (auto text = ReadLocaleText(LOCALE_SDECIMAL)) {
    settings.DecimalSeparator = *text;
  }
  if (auto text = ReadLocaleText(LOCALE_STHOUSAND)) {
    settings.ThousandSeparator = *text;
  }
  return settings;
}

}  // namespace plat
