#include "reports/HtmlReport.h"

#include <algorithm>
#include <cmath>

#include "reports/NumberText.h"
#include "reports/ReportReader.h"

namespace {

// Colours as custom properties, so that the charts follow the scheme: the SVG elements carry
// only classes. Printing always uses the light scheme, on white.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; --bg: #ffffff; --fg: #1b1f24; --muted: #5b6470; --grid: #d9dee5;
  --panel: #f5f7fa; --s0: #2a6fdb; --s1: #d9480f; --s2: #2b8a3e; --s3: #862e9c; --warn: #9c4f00;
  --bad: #c92a2a; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #15181c; --fg: #e6e9ee; --muted: #9aa4b1; --grid: #333a43; --panel: #1e232a;
    --s0: #6ea8fe; --s1: #ff8c5a; --s2: #69db7c; --s3: #da77f2; --warn: #ffb454; --bad: #ff6b6b; } }
@media print {
  :root { --bg: #ffffff; --fg: #000000; --muted: #444444; --grid: #cccccc; --panel: #ffffff; }
  section { break-inside: avoid; } }
body { background: var(--bg); color: var(--fg); font: 15px/1.45 system-ui, sans-serif;
  margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.1em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
.subtitle { color: var(--muted); margin-top: 0; }
h1, .subtitle, td, th, dd { overflow-wrap: anywhere; }
svg text { unicode-bidi: isolate; } svg text.chart-title { font-weight: 600; }
svg .axis-break { fill: none; stroke: var(--muted); stroke-width: 1.5; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { padding: 0.2em 0.8em; border-bottom: 1px solid var(--grid); text-align: left; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 0.15em 1.2em; }
dl.facts dt { color: var(--muted); } dl.facts dd { margin: 0; }
pre.lines { background: var(--panel); padding: 0.8em; overflow-x: auto; font-size: 13px; }
.wrong { color: var(--bad); font-weight: 600; border-left: 4px solid var(--bad);
  padding: 0.3em 0.8em; }
.warning { color: var(--warn); } .omitted { color: var(--muted); font-style: italic; }
svg.chart { width: 100%; height: auto; max-width: 640px; display: block; margin: 0.5em 0; }
svg text { fill: var(--fg); font: 12px system-ui, sans-serif; } svg text.tick { fill: var(--muted); }
svg .grid { stroke: var(--grid); stroke-width: 1; } svg .axis { stroke: var(--muted); }
svg polyline { fill: none; stroke-width: 1.5; }
svg .marker { stroke: var(--fg); stroke-dasharray: 5 4; } svg .whisker, svg .median { stroke: var(--fg); }
svg .box rect { fill-opacity: 0.35; stroke: var(--fg); } svg .dot { fill-opacity: 0.6; }
svg .series-0 polyline { stroke: var(--s0); } svg .series-0 circle, svg .series-0 rect { fill: var(--s0); }
svg .series-1 polyline { stroke: var(--s1); } svg .series-1 circle, svg .series-1 rect { fill: var(--s1); }
svg .series-2 polyline { stroke: var(--s2); } svg .series-2 circle, svg .series-2 rect { fill: var(--s2); }
svg .series-3 polyline { stroke: var(--s3); } svg .series-3 circle, svg .series-3 rect { fill: var(--s3); }
svg text.series-0 { fill: var(--s0); } svg text.series-1 { fill: var(--s1); }
svg text.series-2 { fill: var(--s2); } svg text.series-3 { fill: var(--s3); }
)css";

std::string Section(const std::string& heading, const std::string& body) {
  return "<section><h2>" + HtmlText(heading) + "</h2>\n" + body + "</section>\n";
}

// A text from outside the program: its own direction cannot reorder the page around it.
std::string Isolated(const std::string& text) {
  return "<bdi>" + HtmlText(text) + "</bdi>";
}

std::string Table(const THtmlTable& table) {
  std::string html = "<table><thead><tr>";
  for (const std::string& cell : table.header) {
    html += "<th>" + HtmlText(cell) + "</th>";
  }
  html += "</tr></thead><tbody>\n";
  for (const std::vector<std::string>& row : table.rows) {
    html += "<tr>";
    for (std::size_t c = 0; c < row.size(); ++c) {
      html += c < table.textColumns ? "<td>" + Isolated(row[c]) + "</td>"
                                    : "<td class=\"num\">" + HtmlText(row[c]) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody></table>\n";
}

std::string Facts(const THtmlPage& page) {
  std::string html = "<dl class=\"facts\">\n";
  for (const auto& [name, value] : page.facts) {
    html +=
        "<dt>" + HtmlText(name) + "</dt><dd>" + Isolated(value.empty() ? "-" : value) + "</dd>\n";
  }
  return html + "</dl>\n";
}

std::string Lines(const THtmlPage& page) {
  std::string html = "<pre class=\"lines\">";
  const std::size_t head = std::min(page.linesBeforeOmitted, page.lines.size());
  for (std::size_t k = 0; k < page.lines.size(); ++k) {
    if (k == head && page.omittedLines > 0) {
      html += "<span class=\"omitted\">… " + std::to_string(page.omittedLines) +
              " more lines …</span>\n";
    }
    html += HtmlText(page.lines[k]) + "\n";
  }
  return html + "</pre>\n";
}

std::string TimeCharts(const std::vector<THtmlWorkload>& workloads) {
  std::string html;
  for (std::size_t w = 0; w < workloads.size(); ++w) {
    const THtmlWorkload& workload = workloads[w];
    TSvgLineChart chart{
        workload.label + ": time per iteration", "iteration", "seconds", {}, {}, {}, true, w};
    TSvgSeries series{workload.label, {}, workload.times};
    for (std::size_t k = 0; k < workload.times.size(); ++k) {
      series.x.push_back(static_cast<long double>(1 + k * workload.stride));
    }
    chart.series.push_back(std::move(series));
    chart.marker = workload.seconds.median;
    chart.markerLabel = "median " + FixedNumber(workload.seconds.median, 3) + " s";
    html += SvgLineChart(chart);
    // A box of its own for each workload, so that each spread fills the width.
    html += SvgBoxPlot(workload.label + ": spread of the times", "seconds",
                       {{workload.label, workload.times}}, w);
  }
  return html;
}

std::string BaselineCharts(const THtmlPage& page) {
  std::string html = "<p>Compared with the baseline " + Isolated(page.baselineName) + ":</p>\n";
  THtmlTable table{{"Workload", "Baseline [s]", "This run [s]", "Ratio", "Verdict"}, {}, 1};
  std::vector<TSvgBar> bars;
  for (const TWorkloadComparison& c : page.baseline) {
    std::string verdict = VerdictText(c.result.verdict);
    if (c.result.verdict != TVerdict::tooFewIterations) {
      verdict += " (p = " + FixedNumber(c.result.pValue, 3) + ")";
    }
    table.rows.push_back({c.label, FixedNumber(c.baseline.mean, 3), FixedNumber(c.current.mean, 3),
                          RatioText(c.result, true), verdict});
    bars.push_back({c.label + " baseline", c.baseline.mean, FixedNumber(c.baseline.mean, 3) + " s",
                    c.baseline.standardDeviation, c.baseline.standardDeviation, 0});
    bars.push_back({c.label + " this run", c.current.mean, FixedNumber(c.current.mean, 3) + " s",
                    c.current.standardDeviation, c.current.standardDeviation, 1});
  }
  return html + Table(table) +
         SvgBarChart("Mean time against the baseline (whiskers: one standard deviation)", bars);
}

// Throughput and efficiency against copies, a series per workload (or per report's workload);
// the throughput chart has the line every copy as fast as one alone would draw.
std::string ScalingCharts(const std::vector<THtmlScaling>& scaling) {
  TSvgLineChart throughput{
      "Throughput against copies (1: one copy alone)", "copies", "throughput", {}, {}, {}, true};
  throughput.xWhole = true;
  TSvgLineChart efficiency{"Efficiency against copies",
                           "copies",
                           "efficiency [%]",
                           {},
                           100.0L,
                           "100 %: every copy as fast as one alone",
                           true};
  efficiency.xWhole = true;
  TSvgSeries ideal{"every copy as fast as one alone", {}, {}};
  for (const THtmlScaling& s : scaling) {
    TSvgSeries work{s.name, {}, {}};
    TSvgSeries share{s.name, {}, {}};
    TSvgSeries byClass{s.name + " by class", {}, {}};
    for (const TScalingRow& row : s.rows) {
      const long double copies = static_cast<long double>(row.copies);
      work.x.push_back(copies);
      work.y.push_back(row.throughput);
      share.x.push_back(copies);
      share.y.push_back(row.efficiency * 100.0L);
      if (row.classEfficiency) {
        byClass.x.push_back(copies);
        byClass.y.push_back(*row.classEfficiency * 100.0L);
      }
      if (std::find(ideal.x.begin(), ideal.x.end(), copies) == ideal.x.end()) {
        ideal.x.push_back(copies);
      }
    }
    throughput.series.push_back(std::move(work));
    efficiency.series.push_back(std::move(share));
    if (!byClass.x.empty()) {
      efficiency.series.push_back(std::move(byClass));
    }
  }
  std::sort(ideal.x.begin(), ideal.x.end());
  ideal.y = ideal.x;
  // Room above the ideal's end and the 100 % line for the series' names.
  const std::size_t names = throughput.series.size() + 1;
  if (!ideal.x.empty()) {
    throughput.yAtLeast = ideal.x.back() * (1.0L + 0.1L * static_cast<long double>(names));
  }
  efficiency.yAtLeast = 100.0L * (1.0L + 0.1L * static_cast<long double>(names));
  throughput.series.push_back(std::move(ideal));
  return SvgLineChart(throughput) + SvgLineChart(efficiency);
}

std::string ScalingSection(const THtmlPage& page) {
  std::string html;
  if (page.scalingTable) {
    bool classes = false;
    for (const THtmlScaling& s : page.scaling) {
      for (const TScalingRow& row : s.rows) {
        classes = classes || row.classEfficiency.has_value();
      }
    }
    THtmlTable table{
        {"Workload", "Copies", "Median time of one worker [s]", "Throughput", "Efficiency"}, {}, 1};
    if (classes) {
      table.header.push_back("By class");
    }
    for (const THtmlScaling& s : page.scaling) {
      for (const TScalingRow& row : s.rows) {
        table.rows.push_back({s.name, std::to_string(row.copies), FixedNumber(row.medianSeconds, 3),
                              FixedNumber(row.throughput, 2),
                              FixedNumber(row.efficiency * 100.0L, 0) + " %"});
        if (classes) {
          table.rows.back().push_back(
              row.classEfficiency ? FixedNumber(*row.classEfficiency * 100.0L, 0) + " %" : "-");
        }
      }
    }
    html += Table(table);
  }
  return html + ScalingCharts(page.scaling);
}

std::string ClockChart(const std::vector<THtmlClockSample>& samples) {
  bool anyClock = false;
  bool anyTemperature = false;
  TSvgSeries clock{"clock [MHz]", {}, {}};
  TSvgSeries temperature{"temperature [°C]", {}, {}};
  for (const THtmlClockSample& sample : samples) {
    anyClock = anyClock || std::isfinite(sample.mhz);
    clock.x.push_back(sample.seconds);
    clock.y.push_back(sample.mhz);
    if (sample.celsius) {
      anyTemperature = true;
      temperature.x.push_back(sample.seconds);
      temperature.y.push_back(*sample.celsius);
    }
  }
  if (!anyClock && !anyTemperature) {
    return "<p>The processor clock was not available on this machine.</p>\n";
  }
  std::string html;
  if (anyClock) {
    html +=
        SvgLineChart({"Processor clock during the run", "seconds", "MHz", {clock}, {}, {}, false});
  }
  if (anyTemperature) {
    html +=
        SvgLineChart({"Temperature during the run", "seconds", "°C", {temperature}, {}, {}, false});
  }
  return html;
}

}  // namespace

std::string IncomparableScore(const std::string& score) {
  return score + " (not comparable)";
}

THtmlTable SummaryTable(const std::vector<THtmlWorkload>& workloads,
                        const std::vector<std::string>& incomparableScores) {
  THtmlTable table{{"Workload", "Iterations", "Mean [s]", "Median [s]", "Minimum [s]",
                    "Maximum [s]", "Std. dev. [s]", "Mean score"},
                   {},
                   1};
  for (const THtmlWorkload& w : workloads) {
    table.rows.push_back({w.label, std::to_string(w.seconds.count), FixedNumber(w.seconds.mean, 3),
                          FixedNumber(w.seconds.median, 3), FixedNumber(w.seconds.minimum, 3),
                          FixedNumber(w.seconds.maximum, 3),
                          FixedNumber(w.seconds.standardDeviation, 3),
                          !w.scores ? std::string("-")
                          : std::find(incomparableScores.begin(), incomparableScores.end(),
                                      w.label) != incomparableScores.end()
                              ? IncomparableScore(FixedNumber(w.scores->mean, 2))
                              : FixedNumber(w.scores->mean, 2)});
  }
  return table;
}

std::string RenderHtmlReport(const THtmlPage& page) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing on the page may come from elsewhere, even when a report's text is hostile.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">\n<title>" +
      HtmlText(page.title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
      HtmlText(page.title) + "</h1>\n";
  if (!page.subtitle.empty()) {
    html += "<p class=\"subtitle\">";
    for (std::size_t k = 0; k < page.subtitle.size(); ++k) {
      html += k % 2 == 1 ? Isolated(page.subtitle[k]) : HtmlText(page.subtitle[k]);
    }
    html += "</p>\n";
  }
  for (const std::string& wrong : page.wrongResults) {
    html += "<p class=\"wrong\" role=\"alert\">" + HtmlText(wrong) + "</p>\n";
  }
  if (!page.facts.empty()) {
    html += Section("Machine", Facts(page));
  }
  if (!page.lines.empty()) {
    html += Section("Results", Lines(page));
  }
  if (!page.workloads.empty()) {
    html += Section("Summary", Table(SummaryTable(page.workloads, page.incomparableScores)));
    html += Section("Times", TimeCharts(page.workloads));
  }
  if (!page.scaling.empty()) {
    html += Section("Scaling", ScalingSection(page));
  }
  if (!page.baseline.empty()) {
    html += Section("Baseline", BaselineCharts(page));
  }
  if (!page.scalingBaseline.empty()) {
    std::string body = "<pre class=\"lines\">";
    for (const std::string& line : page.scalingBaseline) {
      body += HtmlText(line) + "\n";
    }
    html += Section("Baseline", body + "</pre>\n");
  }
  if (page.reports) {
    std::string body = Table(*page.reports);
    for (const auto& [title, bars] : page.reportCharts) {
      body += SvgBarChart(title, bars);
    }
    html += Section("Reports", body);
  }
  if (page.clock) {
    html += Section("Processor clock", ClockChart(*page.clock));
  }
  if (!page.warnings.empty()) {
    std::string body = "<ul>\n";
    for (const std::string& warning : page.warnings) {
      body += "<li class=\"warning\">" + HtmlText(warning) + "</li>\n";
    }
    html += Section("Warnings", body + "</ul>\n");
  }
  return html + "</body>\n</html>\n";
}

void TLineKeeper::Add(const std::string& line) {
  if (head_.size() < first_) {
    head_.push_back(line);
    return;
  }
  if (last_ == 0) {
    ++omitted_;
    return;
  }
  if (tail_.size() < last_) {
    tail_.push_back(line);
    return;
  }
  tail_[tailStart_] = line;  // the oldest of the last lines drops out
  tailStart_ = (tailStart_ + 1) % last_;
  ++omitted_;
}

std::size_t TLineKeeper::Head() const {
  return head_.size();
}

std::vector<std::string> TLineKeeper::Lines() const {
  std::vector<std::string> lines = head_;
  for (std::size_t k = 0; k < tail_.size(); ++k) {
    lines.push_back(tail_[(tailStart_ + k) % tail_.size()]);
  }
  return lines;
}

THtmlPage HtmlPageForReports(const std::string& title, const std::vector<TLoadedReport>& reports,
                             const std::vector<std::string>& names, const TReportTable& table) {
  THtmlPage page;
  page.title = title;
  page.reports = THtmlTable{table.header, table.shownRows, 3};
  // A score the report marks as not comparable with the reference machine's says so.
  const std::vector<TWorkloadColumn>& columns = table.columns;
  for (std::size_t r = 0; r < reports.size() && r < page.reports->rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const auto w = std::find_if(reports[r].workloads.begin(), reports[r].workloads.end(),
                                  [&](const TReportWorkload& w) { return columns[c].Holds(w); });
      std::string& score = page.reports->rows[r][3 + 2 * c + 1];
      if (w != reports[r].workloads.end() && !w->scoreComparable && score != "-") {
        score = IncomparableScore(score);
      }
    }
  }
  for (std::size_t r = 0; r < reports.size(); ++r) {
    const std::string name = r < names.size() ? names[r] : reports[r].path;
    if (!reports[r].valid) {
      page.wrongResults.push_back(name +
                                  ": wrong results. Its test computed a wrong result "
                                  "(--verify), so its times are not those of a sound run.");
    }
    // The scaling runs among them, a series per report and workload in one pair of charts.
    const std::size_t first = page.scaling.size();
    for (const TScalingResult& s : reports[r].scaling) {
      const std::string label = name + " " + WorkloadLabel(s.workload, s.argument);
      auto series =
          std::find_if(page.scaling.begin() + static_cast<std::ptrdiff_t>(first),
                       page.scaling.end(), [&](const THtmlScaling& h) { return h.name == label; });
      if (series == page.scaling.end()) {
        page.scaling.push_back({label, {}});
        series = page.scaling.end() - 1;
      }
      series->rows.push_back(s.row);
    }
  }
  page.scalingTable = false;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::vector<TSvgBar> bars;
    for (std::size_t r = 0; r < reports.size(); ++r) {
      for (const TReportWorkload& w : reports[r].workloads) {
        if (columns[c].Holds(w)) {
          const long double spread = w.seconds.standardDeviation;
          bars.push_back({r < names.size() ? names[r] : reports[r].path, w.seconds.mean,
                          FixedNumber(w.seconds.mean, 3) + " s", spread, spread, c});
        }
      }
    }
    page.reportCharts.emplace_back(columns[c].Label() + ": mean time per report", bars);
  }
  return page;
}
