#include "reports/BarChart.h"

#include <algorithm>
#include <cmath>

#include "platform/system/TerminalGlyphs.h"
#include "reports/TerminalText.h"

namespace {

// U+2588 full block, then U+258F to U+2589: one to seven eighths of a cell.
constexpr const char* kFullBlock = "\u2588";
constexpr const char* kEighths[8] = {"",       "\u258f", "\u258e", "\u258d",
                                     "\u258c", "\u258b", "\u258a", "\u2589"};

std::string Bar(long double value, long double largest, int width, bool blocks) {
  if (!(value > 0.0L) || !(largest > 0.0L) || std::isinf(largest)) {
    return "";
  }
  const long double cells = std::min(value / largest, 1.0L) * width;
  std::string bar;
  if (!blocks) {
    // At least one '#' for any positive value, so no bar looks like a missing one.
    const long whole = std::max(1L, std::lround(cells));
    return std::string(static_cast<std::size_t>(whole), '#');
  }
  if (!plat::TerminalShowsPartialBlocks()) {
    std::string whole;
    for (long n = std::max(1L, std::lround(cells)); n > 0; --n) {
      whole += kFullBlock;
    }
    return whole;
  }
  long eighths = std::max(1L, std::lround(cells * 8.0L));
  for (; eighths >= 8; eighths -= 8) {
    bar += kFullBlock;
  }
  return bar + kEighths[eighths];
}

}  // namespace

std::vector<std::string> DrawBarChart(const std::vector<TBar>& bars, int width, bool blocks) {
  std::size_t labelWidth = 0;
  long double largest = 0.0L;
  std::vector<std::string> labels;
  for (const TBar& bar : bars) {
    labels.push_back(FittedText(bar.label, kBarLabelColumns));
    labelWidth = std::max(labelWidth, DisplayWidth(labels.back()));
    if (bar.value > largest) {
      largest = bar.value;
    }
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const TBar& bar = bars[i];
    const std::string drawn = Bar(bar.value, largest, width, blocks);
    std::string line = labels[i] + std::string(labelWidth - DisplayWidth(labels[i]), ' ') + " " +
                       (blocks && plat::TerminalShowsPartialBlocks() ? "\u2502" : "|") + drawn;
    if (!bar.note.empty()) {
      line +=
          std::string(static_cast<std::size_t>(width) + 1 - DisplayWidth(drawn), ' ') + bar.note;
    }
    lines.push_back(line);
  }
  return lines;
}
