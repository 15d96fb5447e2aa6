#include "reports/TextTable.h"

#include <algorithm>

#include "reports/TerminalText.h"

std::string PaddedText(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  return text + std::string(width > shown ? width - shown : 0, ' ');
}

std::vector<std::size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
  }
  return widths;
}

std::string TableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths,
                      std::size_t leftAligned) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string& cell = cells[i];
    const std::size_t width = i < widths.size() ? widths[i] : 0;
    const std::size_t shown = DisplayWidth(cell);
    const std::string padding(width > shown ? width - shown : 0, ' ');
    line += (i == 0 ? "" : "  ") + (i < leftAligned ? cell + padding : padding + cell);
  }
  while (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
  return line;
}
