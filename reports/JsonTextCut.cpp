#include "reports/JsonTextCut.h"

#include <string_view>

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool IsHighSurrogateEscape(const std::string& json, std::size_t at) {
  // "\uD800" to "\uDBFF"
  return json.size() - at >= 6 && json[at] == '\\' && json[at + 1] == 'u' &&
         (json[at + 2] == 'd' || json[at + 2] == 'D') &&
         std::string_view("89abAB").find(json[at + 3]) != std::string_view::npos;
}

// The length of the piece of a string's content at `at` that a cut must not split: an escape
// ("\n", "\u00e9", or a surrogate pair written as two escapes) or a UTF-8 character.
std::size_t PieceLength(const std::string& json, std::size_t at) {
  const std::size_t left = json.size() - at;
  std::size_t length = 1;
  if (json[at] == '\\') {
    length =
        IsHighSurrogateEscape(json, at) && left >= 12 && json[at + 6] == '\\' && json[at + 7] == 'u'
            ? 12
            : (left >= 2 && json[at + 1] == 'u' ? 6 : 2);
  } else {
    const auto lead = static_cast<unsigned char>(json[at]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Stop at anything that is not a continuation byte: the parser refuses bad UTF-8 itself.
    std::size_t whole = 1;
    while (whole < length && whole < left &&
           (static_cast<unsigned char>(json[at + whole]) & 0xC0) == 0x80) {
      ++whole;
    }
    length = whole;
  }
  return length < left ? length : left;
}

}  // namespace

void CutLongJsonStrings(std::string& json, std::size_t longestBytes) {
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < json.size()) {
    const char c = json[read];
    json[write++] = json[read++];
    if (c != '"') {
      continue;
    }
    // Inside a string: keep whole pieces while they fit, then find where the string ends.
    std::size_t kept = 0;
    std::size_t cut = std::string::npos;  // where the first piece that did not fit begins
    std::size_t at = read;
    while (at < json.size() && json[at] != '"') {
      const std::size_t piece = PieceLength(json, at);
      if (cut == std::string::npos && kept + piece > longestBytes) {
        cut = at;
      }
      if (cut == std::string::npos) {
        kept += piece;
      }
      at += piece;
    }
    // `at` is the closing quote, or the end of a text that never closes its string.
    const bool shortened = cut != std::string::npos && at - cut >= kEllipsis.size();
    const std::size_t keepEnd = shortened ? cut : at;
    for (; read < keepEnd; ++read) {
      json[write++] = json[read];
    }
    if (shortened) {
      for (const char e : kEllipsis) {
        json[write++] = e;
      }
      read = at;
    }
    if (read < json.size()) {
      json[write++] = json[read++];  // the closing quote
    }
  }
  json.resize(write);
}
