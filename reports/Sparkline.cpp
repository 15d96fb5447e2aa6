#include "reports/Sparkline.h"

#include <algorithm>
#include <cmath>

std::string Sparkline(const std::vector<long double>& values, bool blocks) {
  static const char* const kBlocks[] = {"\u2581", "\u2582", "\u2583", "\u2584",
                                        "\u2585", "\u2586", "\u2587", "\u2588"};
  static const char* const kAscii[] = {"_", ".", "-", "~", "=", "+", "*", "#"};
  const char* const* glyphs = blocks ? kBlocks : kAscii;
  long double low = INFINITY;
  long double high = -INFINITY;
  for (const long double value : values) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  std::string line;
  for (const long double value : values) {
    if (!std::isfinite(value)) {
      line += ' ';
      continue;
    }
    const long double level = high > low ? (value - low) / (high - low) * 7.0L : 3.5L;
    line += glyphs[std::clamp(static_cast<int>(std::lround(level)), 0, 7)];
  }
  return line;
}
