#include "platform/system/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/system/SysUtils.h"

namespace plat {
namespace {

// Every value is cut to this many significant digits before it is rounded for display, so
// that a result does not hinge on binary noise beyond the 18th digit of an extended value.
constexpr int kSignificantDigits = 18;

// A finite value as value = 0.<digits> x 10^point, with no leading or trailing zeros in
// `digits`. Zero has no digits, point 0 and never a minus sign.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int point = 0;
};

void Normalize(DecimalDigits& number) {
  const auto last = number.digits.find_last_not_of('0');
  number.digits.resize(last == std::string::npos ? 0 : last + 1);
  if (number.digits.empty()) {
    number.negative = false;
    number.point = 0;
  }
}

// std::to_chars does not consult the C library's locale, unlike printf, which would follow
// the setlocale() done by the GUI toolkit.
DecimalDigits ToDecimalDigits(long double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                          std::chars_format::scientific, kSignificantDigits - 1);
  DecimalDigits number;
  if (error != std::errc{}) {
    return number;  // cannot happen: 64 bytes hold any extended value in this form
  }
  const char* p = buffer;
  if (p != end && *p == '-') {
    number.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') {
      number.digits.push_back(*p);
    }
  }
  int exponent = 0;
  if (p != end) {
    ++p;  // 'e'
    if (p != end && *p == '+') {
      ++p;  // from_chars takes a minus sign only
    }
    std::from_chars(p, end, exponent);
  }
  number.point = exponent + 1;
  Normalize(number);
  return number;
}

// Keeps the first `keep` digits, rounding half away from zero on the first dropped digit.
void RoundToDigits(DecimalDigits& number, int keep) {
  if (keep >= static_cast<int>(number.digits.size())) {
    return;
  }
  if (keep < 0) {
    number.digits.clear();
    Normalize(number);
    return;
  }
  const bool roundUp = number.digits[static_cast<std::size_t>(keep)] >= '5';
  number.digits.resize(static_cast<std::size_t>(keep));
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') {
      number.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.point;
    } else {
      ++number.digits[static_cast<std::size_t>(i)];
    }
  }
  Normalize(number);
}

char DigitAt(const DecimalDigits& number, int index) {
  if (index < 0 || index >= static_cast<int>(number.digits.size())) {
    return '0';
  }
  return number.digits[static_cast<std::size_t>(index)];
}

std::string GroupThousands(std::string_view digits, const std::string& separator) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      grouped += separator;
    }
    grouped += digits[i];
  }
  return grouped;
}

// `number` must already be rounded to `decimals` decimals.
std::string FixedText(const DecimalDigits& number, int decimals, const TFormatSettings& settings) {
  std::string integer;
  for (int i = 0; i < number.point; ++i) {
    integer += DigitAt(number, i);
  }
  if (integer.empty()) {
    // push_back, not assignment: GCC 12 at -O3 sees a possible overlap in the inlined
    // assignment from a literal here and warns (-Wrestrict) where none can occur.
    integer.push_back('0');
  }
  std::string text = number.negative ? "-" : "";
  text += GroupThousands(integer, settings.ThousandSeparator);
  if (decimals > 0) {
    text += settings.DecimalSeparator;
    for (int i = 0; i < decimals; ++i) {
      text += DigitAt(number, number.point + i);
    }
  }
  return text;
}

// One digit, the remaining significant digits after the decimal separator, "E" and the
// power of ten. `number` must not be zero.
std::string ScientificText(const DecimalDigits& number, const TFormatSettings& settings) {
  std::string text = number.negative ? "-" : "";
  text += number.digits.front();
  if (number.digits.size() > 1) {
    text += settings.DecimalSeparator;
    text.append(number.digits, 1);
  }
  char exponent[16];
  const auto result = std::to_chars(std::begin(exponent), std::end(exponent), number.point - 1);
  text += 'E';
  text.append(exponent, result.ptr);
  return text;
}

std::optional<std::string> NonFiniteText(long double value) {
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-INF" : "INF";
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

std::string FormatFixedGrouped(long double value, int decimals, const TFormatSettings& settings) {
  if (auto text = NonFiniteText(value)) {
    return *text;
  }
  DecimalDigits number = ToDecimalDigits(value);
  RoundToDigits(number, number.point + decimals);
  return FixedText(number, decimals, settings);
}

}  // namespace detail

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  switch (format) {
    case TFloatFormat::ffNumber:
      break;
  }
  if (auto text = NonFiniteText(value)) {
    return *text;
  }
  precision = std::clamp(precision, 1, kSignificantDigits);
  digits = std::clamp(digits, 0, kSignificantDigits);

  const DecimalDigits exact = ToDecimalDigits(value);
  DecimalDigits fixed = exact;
  RoundToDigits(fixed, fixed.point + digits);
  if (fixed.point <= precision) {
    return FixedText(fixed, digits, settings);
  }
  DecimalDigits scientific = exact;
  RoundToDigits(scientific, precision);
  return ScientificText(scientific, settings);
}

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings);
}

}  // namespace plat
