// Text laid out in columns for a terminal, the widths counted in the columns a terminal gives
// each character (DisplayWidth), not in bytes: a host name in Japanese or with accents keeps
// the columns after it in line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// `text` followed by spaces up to `width` columns; as it is when it is as wide or wider.
std::string PaddedText(const std::string& text, std::size_t width);

// Each column's width: the widest of its cells in `rows`.
std::vector<std::size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows);

// One line of a table: each cell padded to its column's width, names (the first
// `leftAligned` columns) to the left and numbers to the right, two spaces apart, with no
// spaces at the end of the line.
std::string TableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths,
                      std::size_t leftAligned);
