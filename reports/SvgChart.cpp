#include "reports/SvgChart.h"

#include <algorithm>
#include <cmath>

#include "reports/NumberText.h"
#include "reports/TerminalText.h"

namespace {

constexpr int kWidth = 640;
constexpr int kPlotLeft = 64;
constexpr int kPlotRight = kWidth - 16;
constexpr int kPlotTop = 28;
// Charts with many bars or boxes grow downwards; a line chart keeps this height.
constexpr int kLineChartHeight = 260;
constexpr int kAxisRoom = 40;  // below the plot: tick labels and the axis label

// A coordinate or a value for people, with the decimals asked for and a point whatever the
// regional settings: SVG and CSS read only the point.
std::string Num(long double value, int decimals = 1) {
  return std::isfinite(value) ? FixedNumber(value, decimals) : "0";
}

// About five round steps (1, 2 or 5 times a power of ten) from `low` to at least `high`.
std::vector<long double> NiceTicks(long double low, long double high) {
  if (!(high > low)) {
    high = low + 1.0L;
  }
  const long double raw = (high - low) / 5.0L;
  const long double power = std::pow(10.0L, std::floor(std::log10(raw)));
  long double step = power;
  for (const long double factor : {1.0L, 2.0L, 5.0L, 10.0L}) {
    step = factor * power;
    if (step >= raw) {
      break;
    }
  }
  std::vector<long double> ticks;
  for (long double tick = std::floor(low / step) * step; tick <= high + step * 1e-9L;
       tick += step) {
    ticks.push_back(tick);
  }
  if (ticks.back() < high) {
    ticks.push_back(ticks.back() + step);
  }
  return ticks;
}

// Decimals that tell the ticks apart: none for steps of 1 or more, one more per decade below.
int TickDecimals(const std::vector<long double>& ticks) {
  if (ticks.size() < 2) {
    return 0;
  }
  const long double step = ticks[1] - ticks[0];
  return step >= 1.0L ? 0 : std::min(9, static_cast<int>(std::ceil(-std::log10(step) - 1e-9L)));
}

struct TScale {
  long double low;
  long double high;
  long double from;  // pixels
  long double to;
  long double operator()(long double value) const {
    return high > low ? from + (value - low) / (high - low) * (to - from) : from;
  }
};

// Every chart names what it shows, for the eye (above the plot) and for a screen reader.
std::string SvgOpen(const std::string& title, int height) {
  // Inline in HTML, an <svg> needs no namespace attribute: the page names no address at all.
  return "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
         std::to_string(height) + "\" role=\"img\" aria-label=\"" + HtmlText(title) + "\"><title>" +
         HtmlText(title) + "</title><text class=\"chart-title\" x=\"8\" y=\"14\">" +
         HtmlText(title) + "</text>";
}

// Two slanted strokes across an axis where it does not start at 0, so that the lengths from
// the axis are not read as proportions of the values.
std::string AxisBreak(long double x, long double y, bool vertical) {
  std::string path;
  for (const long double offset : {-2.5L, 2.5L}) {
    // Across a vertical axis the strokes lie nearly flat; across a horizontal one, nearly upright.
    const long double x1 = vertical ? x - 5 : x + offset - 2;
    const long double y1 = vertical ? y + offset + 2 : y + 5;
    const long double x2 = vertical ? x + 5 : x + offset + 2;
    const long double y2 = vertical ? y + offset - 2 : y - 5;
    path += 'M';
    path += Num(x1) + " " + Num(y1) + " L" + Num(x2) + " " + Num(y2) + " ";
  }
  path.pop_back();
  // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in "literal" + text.
  std::string element = "<path class=\"axis-break\" d=\"";
  element += path;
  element += "\"><title>the axis does not start at 0</title></path>";
  return element;
}

std::string TextAt(long double x, long double y, const std::string& text,
                   const char* anchor = "start", const char* cssClass = "label") {
  return "<text class=\"" + std::string(cssClass) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
         "\" text-anchor=\"" + anchor + "\">" + HtmlText(text) + "</text>";
}

// A name in the room beside a plot: cut to `columns` with "...", the whole of it (as far as it
// is shown anywhere) in a tooltip, so that a long name cannot run over the plot or off the page.
std::string LabelAt(long double x, long double y, const std::string& text, std::size_t columns,
                    const char* anchor = "end", const char* cssClass = "label") {
  const std::string fitted = FittedText(text, columns);
  const std::string whole = ShownText(text);
  if (fitted == whole) {
    return TextAt(x, y, text, anchor, cssClass);
  }
  return "<text class=\"" + std::string(cssClass) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
         "\" text-anchor=\"" + anchor + "\"><title>" + HtmlText(whole) + "</title>" +
         HtmlText(fitted) + "</text>";
}

// The columns of a name beside a plot: about 7 pixels a column in the charts' 12-pixel face.
constexpr std::size_t kLabelColumns = 24;
constexpr std::size_t kSeriesColumns = 40;

std::string Line(long double x1, long double y1, long double x2, long double y2,
                 const char* cssClass) {
  return "<line class=\"" + std::string(cssClass) + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
         "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"/>";
}

// The value axis on the left with its grid lines, and the axis labels.
std::string ValueAxis(const std::vector<long double>& ticks, const TScale& y, int plotBottom,
                      const std::string& yLabel) {
  const int decimals = TickDecimals(ticks);
  std::string svg;
  for (const long double tick : ticks) {
    svg += Line(kPlotLeft, y(tick), kPlotRight, y(tick), "grid");
    svg += TextAt(kPlotLeft - 6, y(tick) + 4, Num(tick, decimals), "end", "tick");
  }
  svg += Line(kPlotLeft, kPlotTop, kPlotLeft, plotBottom, "axis");
  svg += Line(kPlotLeft, plotBottom, kPlotRight, plotBottom, "axis");
  svg += "<text class=\"label\" transform=\"translate(14 " + Num((kPlotTop + plotBottom) / 2.0L) +
         ") rotate(-90)\" text-anchor=\"middle\">" + HtmlText(yLabel) + "</text>";
  return svg;
}

std::vector<long double> Finite(std::vector<long double> values) {
  values.erase(
      std::remove_if(values.begin(), values.end(), [](long double v) { return !std::isfinite(v); }),
      values.end());
  return values;
}

}  // namespace

std::string HtmlText(const std::string& text) {
  // The terminal's text, with the markup's characters as entities: the controls and the
  // bidirectional overrides, marks and isolates are shown as escapes on the page too, so that
  // a report's text can neither reverse the text around it nor make the page invalid.
  const std::string shown = ShowableText(text);
  std::string out;
  out.reserve(shown.size());
  for (const char c : shown) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

long double Quantile(const std::vector<long double>& sorted, long double q) {
  if (sorted.empty()) {
    return NAN;
  }
  const long double position = q * static_cast<long double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (position - below) * (sorted[above] - sorted[below]);
}

std::string SvgLineChart(const TSvgLineChart& chart) {
  std::vector<long double> xs;
  std::vector<long double> ys;
  for (const TSvgSeries& series : chart.series) {
    xs.insert(xs.end(), series.x.begin(), series.x.end());
    ys.insert(ys.end(), series.y.begin(), series.y.end());
  }
  xs = Finite(xs);
  ys = Finite(ys);
  if (chart.marker && std::isfinite(*chart.marker)) {
    ys.push_back(*chart.marker);
  }
  if (chart.yAtLeast && std::isfinite(*chart.yAtLeast) && !ys.empty()) {
    ys.push_back(*chart.yAtLeast);
  }
  const int plotBottom = kLineChartHeight - kAxisRoom;
  std::string svg = SvgOpen(chart.title, kLineChartHeight);
  if (ys.empty() || xs.empty()) {
    return svg + TextAt(kWidth / 2.0L, kLineChartHeight / 2.0L, "no values", "middle") + "</svg>";
  }
  const auto [yMin, yMax] = std::minmax_element(ys.begin(), ys.end());
  const std::vector<long double> yTicks =
      NiceTicks(chart.yFromZero ? 0.0L : *yMin, *yMax > *yMin ? *yMax : *yMin + 1.0L);
  const TScale y{yTicks.front(), yTicks.back(), static_cast<long double>(plotBottom), kPlotTop};
  const auto [xMin, xMax] = std::minmax_element(xs.begin(), xs.end());
  const TScale x{*xMin, *xMax, kPlotLeft + 8.0L, kPlotRight - 8.0L};
  svg += ValueAxis(yTicks, y, plotBottom, chart.yLabel);
  if (yTicks.front() > 0) {
    svg += AxisBreak(kPlotLeft, plotBottom - 8, true);
  }
  std::vector<long double> xTicks = NiceTicks(*xMin, *xMax);
  if (chart.xWhole && (xTicks.size() < 2 || xTicks[1] - xTicks[0] < 1.0L)) {
    // Steps of less than one between whole things: a tick at each whole number instead.
    xTicks.clear();
    for (long double tick = std::ceil(*xMin); tick <= *xMax; tick += 1.0L) {
      xTicks.push_back(tick);
    }
  }
  for (const long double tick : xTicks) {
    if (tick >= *xMin && tick <= *xMax) {
      svg += TextAt(x(tick), plotBottom + 16, Num(tick, TickDecimals(xTicks)), "middle", "tick");
    }
  }
  svg += TextAt((kPlotLeft + kPlotRight) / 2.0L, kLineChartHeight - 6, chart.xLabel, "middle");
  for (std::size_t s = 0; s < chart.series.size(); ++s) {
    const TSvgSeries& series = chart.series[s];
    std::string points;
    std::string dots;
    for (std::size_t k = 0; k < std::min(series.x.size(), series.y.size()); ++k) {
      if (!std::isfinite(series.x[k]) || !std::isfinite(series.y[k])) {
        continue;
      }
      // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in a literal
      // added to a temporary string.
      if (!points.empty()) {
        points += ' ';
      }
      points += Num(x(series.x[k]));
      points += ',';
      points += Num(y(series.y[k]));
      dots += "<circle cx=\"" + Num(x(series.x[k])) + "\" cy=\"" + Num(y(series.y[k])) +
              "\" r=\"2.5\"/>";
    }
    const std::string cls = "series-" + std::to_string(chart.firstColour + s);
    svg += "<g class=\"" + cls + "\"><title>" + HtmlText(ShownText(series.name)) +
           "</title><polyline points=\"" + points + "\"/>" + (series.x.size() <= 400 ? dots : "") +
           "</g>";
    svg += LabelAt(kPlotRight - 4, kPlotTop - 10 + 14.0L * s, series.name, kSeriesColumns, "end",
                   cls.c_str());
  }
  if (chart.marker && std::isfinite(*chart.marker)) {
    svg += Line(kPlotLeft, y(*chart.marker), kPlotRight, y(*chart.marker), "marker");
    svg += TextAt(kPlotLeft + 6, y(*chart.marker) - 5, chart.markerLabel, "start", "marker-label");
  }
  return svg + "</svg>";
}

std::string SvgBoxPlot(const std::string& title, const std::string& unit,
                       const std::vector<TSvgBox>& boxes, std::size_t firstColour) {
  constexpr int kRow = 44;
  const int plotBottom = kPlotTop + kRow * static_cast<int>(std::max<std::size_t>(boxes.size(), 1));
  const int height = plotBottom + kAxisRoom;
  std::vector<long double> all;
  for (const TSvgBox& box : boxes) {
    const std::vector<long double> finite = Finite(box.values);
    all.insert(all.end(), finite.begin(), finite.end());
  }
  std::string svg = SvgOpen(title, height);
  if (all.empty()) {
    return svg + TextAt(kWidth / 2.0L, height / 2.0L, "no values", "middle") + "</svg>";
  }
  // The axis spans the values, not zero to the largest: the spread is the point of this chart.
  const auto [low, high] = std::minmax_element(all.begin(), all.end());
  const long double pad = *high > *low ? (*high - *low) * 0.05L : std::max(*low * 0.05L, 1e-9L);
  const std::vector<long double> ticks = NiceTicks(*low - pad, *high + pad);
  const int labelRoom = 120;
  const TScale x{ticks.front(), ticks.back(), static_cast<long double>(kPlotLeft + labelRoom),
                 kPlotRight};
  for (const long double tick : ticks) {
    svg += Line(x(tick), kPlotTop, x(tick), plotBottom, "grid");
    svg += TextAt(x(tick), plotBottom + 16, Num(tick, TickDecimals(ticks)), "middle", "tick");
  }
  svg += TextAt((x.from + kPlotRight) / 2.0L, height - 6, unit, "middle");
  svg += Line(x.from, plotBottom, kPlotRight, plotBottom, "axis");
  if (ticks.front() > 0) {
    svg += AxisBreak(x.from + 8, plotBottom, false);
  }
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    std::vector<long double> values = Finite(boxes[b].values);
    std::sort(values.begin(), values.end());
    const long double middle = kPlotTop + kRow * (b + 0.5L);
    const std::string cls = "series-" + std::to_string(firstColour + b);
    svg += LabelAt(x.from - 8, middle + 4, boxes[b].label, kLabelColumns);
    if (values.empty()) {
      continue;
    }
    const long double q1 = Quantile(values, 0.25L);
    const long double q3 = Quantile(values, 0.75L);
    svg += "<g class=\"" + cls + " box\">";
    svg += Line(x(values.front()), middle, x(values.back()), middle, "whisker");
    svg += "<rect x=\"" + Num(x(q1)) + "\" y=\"" + Num(middle - 10) + "\" width=\"" +
           Num(std::max(x(q3) - x(q1), 1.0L)) + "\" height=\"20\"/>";
    svg += Line(x(Quantile(values, 0.5L)), middle - 12, x(Quantile(values, 0.5L)), middle + 12,
                "median");
    // The values themselves, spread over a few rows so that equal times stay visible; at most
    // a few hundred, evenly chosen, so that a long run's page stays small.
    const std::size_t step = std::max<std::size_t>(1, values.size() / 300);
    for (std::size_t k = 0; k < values.size(); k += step) {
      svg += "<circle class=\"dot\" cx=\"" + Num(x(values[k])) + "\" cy=\"" +
             Num(middle + 14 + static_cast<long double>(k / step % 3) * 3) + "\" r=\"1.5\"/>";
    }
    svg += "</g>";
  }
  return svg + "</svg>";
}

std::string SvgBarChart(const std::string& title, const std::vector<TSvgBar>& bars) {
  constexpr int kRow = 26;
  const int plotBottom = kPlotTop + kRow * static_cast<int>(std::max<std::size_t>(bars.size(), 1));
  const int height = plotBottom + 12;
  long double largest = 0.0L;
  for (const TSvgBar& bar : bars) {
    if (std::isfinite(bar.value) && bar.value > 0) {
      largest = std::max(largest, bar.value + (bar.errorHigh ? *bar.errorHigh : 0.0L));
    }
  }
  std::string svg = SvgOpen(title, height);
  const int labelRoom = 200;
  const int noteRoom = 150;
  const TScale x{0.0L, largest > 0 ? largest : 1.0L, kPlotLeft - 48.0L + labelRoom,
                 static_cast<long double>(kPlotRight - noteRoom)};
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const TSvgBar& bar = bars[b];
    const long double top = kPlotTop + kRow * static_cast<long double>(b);
    svg += LabelAt(x.from - 8, top + 15, bar.label, kLabelColumns);
    const bool drawn = std::isfinite(bar.value) && bar.value >= 0;
    const long double end = drawn ? x(bar.value) : x.from;
    svg += "<g class=\"series-" + std::to_string(bar.group) + " bar\">";
    if (drawn) {
      svg += "<rect x=\"" + Num(x.from) + "\" y=\"" + Num(top + 4) + "\" width=\"" +
             Num(std::max(end - x.from, 1.0L)) + "\" height=\"16\"/>";
    }
    if (drawn && (bar.errorLow || bar.errorHigh)) {
      const long double from = x(std::max(0.0L, bar.value - bar.errorLow.value_or(0.0L)));
      const long double to = x(bar.value + bar.errorHigh.value_or(0.0L));
      svg += Line(from, top + 12, to, top + 12, "whisker");
      svg += Line(from, top + 7, from, top + 17, "whisker");
      svg += Line(to, top + 7, to, top + 17, "whisker");
    }
    svg += "</g>";
    const long double whiskerEnd = drawn && bar.errorHigh ? x(bar.value + *bar.errorHigh) : end;
    svg += TextAt(std::max(end, whiskerEnd) + 6, top + 15, bar.note, "start", "note");
  }
  return svg + "</svg>";
}
