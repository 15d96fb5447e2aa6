#include "platform/system/SysUtils.h"

#include <charconv>
#include <cstdint>
#include <iterator>

#include "platform/system/NumberFormat.h"

namespace plat {

TFormatSettings FormatSettings;

void RefreshFormatSettings() {
  FormatSettings = ReadSystemFormatSettings();
}

std::string IntToStr(std::int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
  return std::string(buffer, result.ptr);
}

namespace {

[[noreturn]] void ThrowNotAnInteger(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

int DigitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && text[i] == ' ') {
    ++i;
  }
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < size && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == size) {
    ThrowNotAnInteger(text);
  }

  // The magnitude stops growing once it leaves the range, so no run of digits can overflow it.
  constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 31;
  std::uint64_t magnitude = 0;
  for (; i < size; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      ThrowNotAnInteger(text);
    }
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > kMostNegative) {
      ThrowNotAnInteger(text);
    }
  }
  if (negative) {
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude == kMostNegative) {
    ThrowNotAnInteger(text);
  }
  return static_cast<std::int32_t>(magnitude);
}

namespace {

[[noreturn]] void ThrowInvalidFormat(const std::string& format) {
  throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

}  // namespace

std::string Format(const std::string& format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings) {
  std::string text;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (++i == format.size()) {
      ThrowInvalidFormat(format);
    }
    const char directive = format[i];
    if (directive == '%') {
      text += '%';
      continue;
    }
    if (directive != 'd' && directive != 'n' && directive != 's') {
      ThrowInvalidFormat(format);
    }
    if (next == args.end()) {
      throw EConvertError("No argument for format '" + format + "'");
    }
    const TVarRec& arg = *next++;
    if (directive == 'd' && std::holds_alternative<std::int32_t>(arg)) {
      text += IntToStr(std::get<std::int32_t>(arg));
    } else if (directive == 'n' && std::holds_alternative<long double>(arg)) {
      text += detail::FormatFixedGrouped(std::get<long double>(arg), 2, settings);
    } else if (directive == 's' && std::holds_alternative<std::string>(arg)) {
      text += std::get<std::string>(arg);
    } else {
      ThrowInvalidFormat(format);
    }
  }
  return text;
}

std::string Format(const std::string& format, std::initializer_list<TVarRec> args) {
  return Format(format, args, FormatSettings);
}

std::string ErrorReportText(const std::string& message) {
  // A message ending in a letter or digit reads as a sentence and gets its full stop; one
  // ending in a quotation mark or bracket already closes on that character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + ".";
  }
  return message;
}

std::string ErrorMessage(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) {
    return own->Message;
  }
  return error.what();
}

std::string Quoted(std::string_view text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in "'" + std::string.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace plat
