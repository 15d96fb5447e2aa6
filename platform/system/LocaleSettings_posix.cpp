// The user's separators from the LC_NUMERIC the environment names (LC_ALL, LC_NUMERIC, LANG).
// A locale object of our own is read rather than the process locale, so the result is the
// same whether or not the GUI toolkit has called setlocale() yet.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/SysUtils.h"

namespace plat {
namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8Codeset(const std::string& codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return name == "utf8";
}

std::optional<std::string> ConvertToUtf8(const std::string& text, const std::string& codeset) {
  if (IsAscii(text) || IsUtf8Codeset(codeset)) {
    return text;
  }
  const iconv_t converter = iconv_open("UTF-8", codeset.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  std::string input = text;
  std::vector<char> output(input.size() * 4 + 4);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1) || inLeft != 0) {
    return std::nullopt;
  }
  return std::string(output.data(), out);
}

}  // namespace

TFormatSettings ReadSystemFormatSettings() {
  TFormatSettings settings;
#ifdef __GLIBC__
  // glibc records the codeset of each category, which need not be LC_CTYPE's.
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
#else
  locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
#endif
  if (locale == static_cast<locale_t>(nullptr)) {
    // The environment names a locale this system does not have (LC_ALL=bogus, or a LANG whose
    // locale was never generated). Every C program then runs in the C locale, which groups no
    // digits; inventing a comma here would make our numbers disagree with the rest of the
    // system.
    settings.ThousandSeparator.clear();
    return settings;
  }
#ifdef __GLIBC__
  const std::string codeset = nl_langinfo_l(_NL_NUMERIC_CODESET, locale);
#else
  const std::string codeset = nl_langinfo_l(CODESET, locale);
#endif
  const std::string decimal = nl_langinfo_l(RADIXCHAR, locale);
  const std::string thousands = nl_langinfo_l(THOUSEP, locale);
  freelocale(locale);

  if (auto text = ConvertToUtf8(decimal, codeset)) {
    settings.DecimalSeparator = *text;
  }
  if (auto text = ConvertToUtf8(thousands, codeset)) {
    settings.ThousandSeparator = *text;
  }
  return settings;
}

}  // namespace plat
