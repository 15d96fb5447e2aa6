#include "reports/TerminalText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/system/Utf8.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "...";

struct TRange {
  char32_t first;
  char32_t last;
};

#include "reports/CharacterWidths.inc"

bool InRanges(const TRange* begin, const TRange* end, char32_t c) {
  const TRange* found = std::upper_bound(
      begin, end, c, [](char32_t value, const TRange& r) { return value < r.first; });
  return found != begin && c <= std::prev(found)->last;
}

// One character as it is shown: its own bytes, an escape, or U+FFFD; and its columns.
struct TShown {
  std::size_t taken;  // bytes of the text
  std::string_view bytes;
  std::size_t columns;
};

// The character at the start of `text` as it is shown; `escape` holds an escape's characters.
TShown ShowFirst(std::string_view text, char (&escape)[12]) {
  const plat::TUtf8Char c = plat::DecodeUtf8(text);
  if (!c.valid) {
    return {c.length, kReplacement, 1};
  }
  if (IsTextControl(c.codePoint)) {
    const int length =
        std::snprintf(escape, sizeof escape, c.codePoint <= 0x7F ? "\\x%02x" : "\\u%04x",
                      static_cast<unsigned>(c.codePoint));
    return {c.length, std::string_view(escape, static_cast<std::size_t>(length)),
            static_cast<std::size_t>(length)};
  }
  return {c.length, text.substr(0, c.length),
          static_cast<std::size_t>(CharacterWidth(c.codePoint))};
}

// The start of `text` shown in at most `columns` columns, and how much of `text` that took. A
// character of no width is kept with the one before it, but at most a few per column, so that
// a text of nothing but combining marks still costs what is shown.
struct TFitted {
  std::string shown;
  std::size_t taken;
  std::size_t columns;
};

TFitted FitStart(std::string_view text, std::size_t columns) {
  TFitted fitted{{}, 0, 0};
  std::size_t zeroWidth = 0;
  char escape[12];
  while (fitted.taken < text.size()) {
    const TShown c = ShowFirst(text.substr(fitted.taken), escape);
    if (fitted.columns + c.columns > columns) {
      break;
    }
    if (c.columns == 0 && ++zeroWidth > 4 * (columns + 1)) {
      break;
    }
    fitted.shown += c.bytes;
    fitted.columns += c.columns;
    fitted.taken += c.taken;
  }
  return fitted;
}

// The end of `text` shown in at most `columns` columns. Read from where a character may start,
// a little before what can be shown at most, not from the start of a text that may be huge.
std::string FitEnd(std::string_view text, std::size_t columns) {
  std::size_t from = text.size() > 8 * (columns + 4) ? text.size() - 8 * (columns + 4) : 0;
  while (from > 0 && from < text.size() &&
         (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) {
    --from;
  }
  std::vector<std::pair<std::string, std::size_t>> shown;  // each character and its columns
  char escape[12];
  for (std::size_t at = from; at < text.size();) {
    const TShown c = ShowFirst(text.substr(at), escape);
    shown.emplace_back(std::string(c.bytes), c.columns);
    at += c.taken;
  }
  std::size_t used = 0;
  std::size_t first = shown.size();
  while (first > 0 && used + shown[first - 1].second <= columns) {
    used += shown[--first].second;
  }
  std::string end;
  for (std::size_t i = first; i < shown.size(); ++i) {
    end += shown[i].first;
  }
  return end;
}

template <class Keep>
std::string Shown(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  char escape[12];
  while (!text.empty()) {
    const plat::TUtf8Char c = plat::DecodeUtf8(text);
    if (keep(text, c)) {
      out += text.substr(0, c.length);
      text.remove_prefix(c.length);
      continue;
    }
    const TShown shown = ShowFirst(text, escape);
    out += shown.bytes;
    text.remove_prefix(shown.taken);
  }
  return out;
}

}  // namespace

bool IsTextControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

int CharacterWidth(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    return 0;
  }
  if (c < 0x300) {
    return 1;
  }
  if (InRanges(std::begin(kZeroWidth), std::end(kZeroWidth), c)) {
    return 0;
  }
  return InRanges(std::begin(kDoubleWidth), std::end(kDoubleWidth), c) ? 2 : 1;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t columns = 0;
  while (!text.empty()) {
    const plat::TUtf8Char c = plat::DecodeUtf8(text);
    columns += c.valid ? static_cast<std::size_t>(CharacterWidth(c.codePoint)) : 1;
    text.remove_prefix(c.length);
  }
  return columns;
}

std::string ValidUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  while (!text.empty()) {
    const plat::TUtf8Char c = plat::DecodeUtf8(text);
    repaired += c.valid ? text.substr(0, c.length) : kReplacement;
    text.remove_prefix(c.length);
  }
  return repaired;
}

std::string ShowableText(std::string_view text) {
  return Shown(text, [](std::string_view, const plat::TUtf8Char& c) {
    return c.valid && !IsTextControl(c.codePoint);
  });
}

std::string ShowableLines(std::string_view text) {
  return Shown(text, [](std::string_view rest, const plat::TUtf8Char& c) {
    return c.valid && (!IsTextControl(c.codePoint) || c.codePoint == '\n' ||
                       (c.codePoint == '\r' && rest.size() > 1 && rest[1] == '\n'));
  });
}

std::string FittedText(std::string_view text, std::size_t columns) {
  TFitted whole = FitStart(text, columns);
  if (whole.taken == text.size()) {
    return std::move(whole.shown);
  }
  if (columns <= kEllipsis.size()) {
    return std::string(kEllipsis.substr(0, columns));
  }
  return FitStart(text, columns - kEllipsis.size()).shown + std::string(kEllipsis);
}

std::string ShownPrefix(std::string_view text, std::size_t columns) {
  return FitStart(text, columns).shown;
}

std::string MiddleShortenedText(std::string_view text, std::size_t columns) {
  TFitted whole = FitStart(text, columns);
  if (whole.taken == text.size()) {
    return std::move(whole.shown);
  }
  if (columns <= kEllipsis.size()) {
    return std::string(kEllipsis.substr(0, columns));
  }
  const std::size_t room = columns - kEllipsis.size();
  const std::size_t separator = text.find_last_of("/\\");
  if (separator != std::string_view::npos && separator + 1 < text.size()) {
    // The file's own name with its separator after as much of the folders as fits, or alone.
    const std::string_view name = text.substr(separator);
    const TFitted named = FitStart(name, room);
    if (named.taken == name.size() && named.columns < room) {
      return FitStart(text.substr(0, separator), room - named.columns).shown +
             std::string(kEllipsis) + named.shown;
    }
    const TFitted bare = FitStart(name.substr(1), room);
    if (bare.taken + 1 == name.size()) {
      return std::string(kEllipsis) + bare.shown;
    }
  }
  // A third from the start, two from the end, which for a long file name is its extension.
  const std::size_t head = room / 3;
  const TFitted start = FitStart(text, head);
  return start.shown + std::string(kEllipsis) +
         FitEnd(text.substr(start.taken), room - start.columns);
}

std::string MessageLine(std::string_view program, std::string_view message) {
  return std::string(program) + ": " + FittedText(message, kMessageColumns) + "\n";
}
