// A short horizontal bar chart for a terminal: one bar per labelled value, scaled to the
// largest, drawn with block characters or, where those cannot be shown, with '#'.
#pragma once

#include <string>
#include <vector>

struct TBar {
  std::string label;  // UTF-8
  long double value;  // at least 0; NaN or negative values draw no bar
  std::string note;   // written after the bar, such as the value and its unit
};

// The lines of the chart: each label padded to the widest, then the bar, at most `width`
// cells long for the largest value, then the note. With `blocks`, bars end in eighth blocks
// so that close values stay distinguishable (whole full blocks where the console's fonts lack
// the eighths); otherwise they are plain ASCII.
std::vector<std::string> DrawBarChart(const std::vector<TBar>& bars, int width, bool blocks);

// The number of terminal cells a UTF-8 text takes (one per character; no wide characters).
std::size_t DisplayWidth(const std::string& text);
