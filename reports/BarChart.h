// A short horizontal bar chart for a terminal: one bar per labelled value, scaled to the
// largest, drawn with block characters or, where those cannot be shown, with '#'.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most columns a bar's label takes; a longer one ends in "...".
inline constexpr std::size_t kBarLabelColumns = 40;

struct TBar {
  std::string label;  // as it came, from a report too: shown escaped and cut to kBarLabelColumns
  long double value;  // at least 0; NaN or negative values draw no bar
  std::string note;   // written after the bar, such as the value and its unit
};

// The lines of the chart: each label padded to the widest, then the bar, at most `width`
// cells long for the largest value, then the note. With `blocks`, bars end in eighth blocks
// so that close values stay distinguishable (whole full blocks where the console's fonts lack
// the eighths); otherwise they are plain ASCII.
std::vector<std::string> DrawBarChart(const std::vector<TBar>& bars, int width, bool blocks);
