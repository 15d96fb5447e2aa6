#include "reports/TerminalText.h"

#include <cstdio>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct TDecoded {
  std::size_t length;  // bytes taken: the whole character, or the ill-formed subpart
  bool valid;
  char32_t codePoint;
};

// The character at the start of `text`, by the table of well-formed byte sequences in the
// Unicode standard (3.9): no overlong forms, no surrogates, nothing above U+10FFFF.
TDecoded Decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {1, true, lead};
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, which the lead narrows
  unsigned char high = 0xBF;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {1, false, 0};  // a continuation byte, C0, C1 or F5 to FF: never a lead
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char lowest = i == 1 ? low : 0x80;
    const unsigned char highest = i == 1 ? high : 0xBF;
    if (i >= text.size() || byte(i) < lowest || byte(i) > highest) {
      return {i, false, 0};
    }
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  return {length, true, codePoint};
}

bool ActsOnTerminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

template <class Valid>
std::string Repaired(std::string_view text, Valid valid) {
  std::string repaired;
  repaired.reserve(text.size());
  while (!text.empty()) {
    const TDecoded c = Decode(text);
    if (c.valid) {
      valid(repaired, text.substr(0, c.length), c.codePoint);
    } else {
      repaired += kReplacement;
    }
    text.remove_prefix(c.length);
  }
  return repaired;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  return Repaired(text, [](std::string& out, std::string_view bytes, char32_t) { out += bytes; });
}

std::string ShowableText(std::string_view text) {
  return Repaired(text, [](std::string& out, std::string_view bytes, char32_t c) {
    if (!ActsOnTerminal(c)) {
      out += bytes;
      return;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, c <= 0x7F ? "\\x%02x" : "\\u%04x",
                  static_cast<unsigned>(c));
    out += escape;
  });
}
