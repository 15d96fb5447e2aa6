// Charts drawn as inline SVG for the HTML report: nothing to fetch, no script, and colours
// taken from the page's style sheet, so that one drawing serves the light, dark and printed
// page alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One series of a line chart: its points in order of x, and the class that colours it
// ("series-0", "series-1", ...).
struct TSvgSeries {
  std::string name;
  std::vector<long double> x;
  std::vector<long double> y;
};

struct TSvgLineChart {
  std::string title;   // the chart's accessible name
  std::string xLabel;  // "iteration"
  std::string yLabel;  // "seconds"
  std::vector<TSvgSeries> series;
  // A dashed horizontal line at this value, labelled (the median).
  std::optional<long double> marker;
  std::string markerLabel;
  bool yFromZero = true;  // times start at zero; a clock's MHz need not
  // The colour of the first series: a workload keeps its colour in every chart.
  std::size_t firstColour = 0;
  // The x axis counts whole things (copies): no tick between two whole numbers.
  bool xWhole = false;
  // The value axis reaches at least this far, so that the series' names in the top right
  // corner stay clear of a line that ends up there (a scaling chart's ideal).
  std::optional<long double> yAtLeast{};
};

// A box per group: minimum, quartiles, median and maximum, with the values themselves as dots
// beside the box.
struct TSvgBox {
  std::string label;
  std::vector<long double> values;  // any order; non-finite values are left out
};

struct TSvgBar {
  std::string label;
  long double value;  // non-finite or negative: no bar
  std::string note;   // shown after the bar
  // Drawn as a whisker from value - errorLow to value + errorHigh, when given.
  std::optional<long double> errorLow;
  std::optional<long double> errorHigh;
  std::size_t group = 0;  // colours bars of one kind alike ("baseline", "this run")
};

std::string SvgLineChart(const TSvgLineChart& chart);
std::string SvgBoxPlot(const std::string& title, const std::string& unit,
                       const std::vector<TSvgBox>& boxes, std::size_t firstColour = 0);
std::string SvgBarChart(const std::string& title, const std::vector<TSvgBar>& bars);

// Text for an HTML or SVG document: & < > " ' as entities, bytes that are not UTF-8 as U+FFFD,
// and control characters and bidirectional controls shown as the terminal shows them
// (ShowableText), so that text from a report can neither add markup, nor make the page
// invalid, nor reverse the text around it.
std::string HtmlText(const std::string& text);

// Quartile by linear interpolation between the closest ranks (q in [0, 1]) of sorted values.
long double Quantile(const std::vector<long double>& sorted, long double q);
