#include "reports/JsonTextCut.h"

#include <string_view>

#include "platform/system/Utf8.h"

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
  if (json[at] != '\\') {
    // An ill-formed sequence is one piece too, as the decoder delimits it: the parser refuses
    // it whether it is kept or cut.
    return plat::DecodeUtf8(std::string_view(json).substr(at)).length;
  }
  const std::size_t length =
      IsHighSurrogateEscape(json, at) && left >= 12 && json[at + 6] == '\\' && json[at + 7] == 'u'
          ? 12
          : (left >= 2 && json[at + 1] == 'u' ? 6 : 2);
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
