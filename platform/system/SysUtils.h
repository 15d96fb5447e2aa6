// Exceptions, integer conversion and number formatting of the program's run-time layer.
//
// Every text here is UTF-8. Nothing in this file consults the C library's locale: the GUI
// toolkit calls setlocale() at start-up, which would otherwise turn "1.5" into 1 in parsing
// and put the wrong separators into output. The separators come from FormatSettings, which
// the platform fills from the user's regional settings.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

// Root of the program's error classes: a message and nothing else.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// A text that is not a number, or a format that does not fit its arguments.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The text of an error report: the message, with a full stop appended when its last
// character sorts after ".".
std::string ErrorReportText(const std::string& message);

// 'text': how the program's messages name a value, a path or an item the user gave.
std::string Quoted(std::string_view text);

// The message an error carries: the stored Message of the program's own errors, whole, since
// what() would end it at the first NUL byte of a value quoted in it; what() for the others.
std::string ErrorMessage(const std::exception& error);

// The separators of number formatting. Either may be several bytes long (fr_FR groups
// thousands with U+202F) or empty (a locale without grouping).
struct TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
};

// The settings used by the formatting calls below that take none. Read and written on the
// main thread only: by the platform at start-up and whenever the system announces a change
// of its regional settings.
extern TFormatSettings FormatSettings;

// The user's separators as the system reports them now; "." and "," when they cannot be read.
// A locale the system does not know counts as the C locale: "." and no thousands separator.
// Implemented once per platform.
TFormatSettings ReadSystemFormatSettings();

// Re-reads FormatSettings from the system.
void RefreshFormatSettings();

// Decimal text of a signed 32-bit integer, no grouping.
std::string IntToStr(std::int32_t value);

// The whole text as a signed 32-bit integer: any number of leading spaces, one optional sign,
// then decimal digits or a hexadecimal number introduced by "$", "x" or "0x" (either case).
// Nothing may follow. Anything else raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

enum class TFloatFormat : std::uint8_t { ffNumber };

// ffNumber: fixed point with `digits` decimals and grouped integer digits; when the rounded
// integer part has more than `precision` digits, the scientific form with `precision`
// significant digits instead. Infinite and undefined values give "INF", "-INF" and "NAN".
// `precision` is taken within 1..18 and `digits` within 0..18.
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);

// One argument of Format: "%d" takes an integer, "%n" a floating-point value, "%s" a text.
using TVarRec = std::variant<std::int32_t, long double, std::string>;

// Format supports "%d", "%n" (two decimals, grouped) and "%s", plus "%%". A directive that
// does not match its argument, or a missing argument, raises EConvertError.
std::string Format(const std::string& format, std::initializer_list<TVarRec> args);
std::string Format(const std::string& format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings);

}  // namespace plat
