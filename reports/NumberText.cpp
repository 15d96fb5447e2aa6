#include "reports/NumberText.h"

#include <charconv>
#include <cmath>

std::string PlainNumber(long double value) {
  if (!std::isfinite(value)) {
    return "";  // no number: an empty field, which every reader takes as missing
  }
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value));
  return std::string(text, result.ptr);
}

std::string FixedNumber(long double value, int decimals) {
  if (!std::isfinite(value)) {
    return "";
  }
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                    std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}
