#include "reports/ReportComparison.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>

#include "reports/BarChart.h"
#include "reports/ResultExport.h"
#include "reports/ScalingComparison.h"
#include "reports/TerminalText.h"
#include "reports/TextTable.h"

namespace {

constexpr int kChartWidth = 40;

struct TSigns {
  const char* times;
  const char* plusMinus;
};

TSigns Signs(bool unicode) {
  return unicode ? TSigns{"\u00d7", "\u00b1"} : TSigns{"x", "+/-"};
}

// The widest table that a console of the usual size shows without wrapping, and the fewest
// characters a shortened name keeps.
constexpr std::size_t kTableWidth = 80;
constexpr std::size_t kShortestName = 10;
// A report's own file name is kept whole up to this many columns, however narrow the table.
constexpr std::size_t kLongestFileName = 32;

}  // namespace

// "1.23 × faster ± 0.02", or "the same speed ± 0.02" for equal means: neither is the slower,
// and "1.00 × slower" said that one was.
std::string RatioText(const TComparison& c, bool unicode) {
  const TSigns signs = Signs(unicode);
  const std::string band = std::string(signs.plusMinus) + " " + FixedNumber(c.ratioUncertainty, 2);
  if (c.ratio == 1.0L) {
    return "the same speed " + band;
  }
  return FixedNumber(c.ratio, 2) + " " + signs.times + (c.faster ? " faster " : " slower ") + band;
}

std::string IncomparableReason(const TLoadedReport& baseline, const TRunShape& run) {
  if (!baseline.valid) {
    return "its test computed wrong results (--verify found an error): its times are not those "
           "of a sound run";
  }
  // A scaling run's summary mixes its copy counts: its times compare only count by count.
  if (!baseline.scaling.empty() && !run.scaling) {
    return "the baseline is a --scaling run, this run is not: its times mix several copy counts";
  }
  if (baseline.scaling.empty() && run.scaling) {
    return "this is a --scaling run, the baseline is not: there are no copy counts to set its "
           "times beside";
  }
  auto names = [](std::vector<TWorkload> workloads) {
    std::sort(workloads.begin(), workloads.end());  // in report order: pi before fib
    std::string text;
    for (const TWorkload workload : workloads) {
      text += text.empty() ? "" : " and ";
      text += WorkloadKey(workload);
    }
    return text;
  };
  std::vector<TWorkload> baselineKeys;
  for (const TReportWorkload& w : baseline.workloads) {
    baselineKeys.push_back(w.workload);
  }
  if (names(baselineKeys) != names(run.workloads)) {
    return "the baseline ran " + names(baselineKeys) + ", this run " + names(run.workloads) +
           ": a different set of workloads, whose times are not comparable";
  }
  const bool fib = std::find(run.workloads.begin(), run.workloads.end(), TWorkload::wlFib) !=
                   run.workloads.end();
  if (fib && baseline.fibN != run.fibN) {
    return "the baseline ran Fibonacci n = " + std::to_string(baseline.fibN) +
           ", this run n = " + std::to_string(run.fibN) + ": a different Fibonacci n";
  }
  // Workers that share the machine take longer each: one copy's times against eight copies'
  // would read as a slowdown that no change made. A scaling run compares count by count.
  if (!run.scaling) {
    for (const TReportWorkload& w : baseline.workloads) {
      const std::int32_t copies = w.workload == TWorkload::wlPi ? run.piCopies : run.fibCopies;
      if (w.copies != copies) {
        return "the baseline ran " + std::to_string(w.copies) + " " + WorkloadKey(w.workload) +
               (w.copies == 1 ? " worker" : " workers") + " at once, this run " +
               std::to_string(copies) + ": a different number of copies";
      }
    }
  }
  return "";
}

std::vector<TWorkloadComparison> CompareWithBaseline(const TLoadedReport& baseline,
                                                     const std::vector<TReportWorkload>& run) {
  std::vector<TWorkloadComparison> comparisons;
  for (const TReportWorkload& current : run) {
    for (const TReportWorkload& before : baseline.workloads) {
      if (before.workload == current.workload && before.argument == current.argument) {
        comparisons.push_back({WorkloadLabel(current.workload, current.argument), before.seconds,
                               current.seconds, CompareTimes(before.seconds, current.seconds)});
      }
    }
  }
  return comparisons;
}

std::string VerdictLine(const TWorkloadComparison& c, bool blocks) {
  std::string verdict = VerdictText(c.result.verdict);
  if (c.result.verdict != TVerdict::tooFewIterations) {
    verdict += " (p = " + FixedNumber(c.result.pValue, 3) + ")";
  }
  return c.label + ": baseline " + FixedNumber(c.baseline.mean, 3) + " s, this run " +
         FixedNumber(c.current.mean, 3) + " s, " + RatioText(c.result, blocks) + ": " + verdict;
}

std::vector<std::string> BaselineLines(const TLoadedReport& baseline,
                                       const std::vector<TWorkloadComparison>& comparisons,
                                       bool blocks) {
  // The report's texts are shown, not obeyed: a host name could otherwise clear the screen or
  // start a forged line of its own.
  std::string machine = ShownText(baseline.hostName);
  if (!baseline.processorName.empty()) {
    machine += (machine.empty() ? "" : ", ") + ShownText(baseline.processorName);
  }
  std::vector<std::string> lines = {"Compared with the baseline '" + ShownText(baseline.path) +
                                    "'" + (machine.empty() ? "" : " (" + machine + ")") + ":"};
  std::vector<TBar> bars;
  for (const TWorkloadComparison& c : comparisons) {
    lines.push_back(VerdictLine(c, blocks));
    bars.push_back(
        {c.label + " baseline", c.baseline.mean, FixedNumber(c.baseline.mean, 3) + " s"});
    bars.push_back({c.label + " this run", c.current.mean, FixedNumber(c.current.mean, 3) + " s"});
  }
  for (std::string& line : DrawBarChart(bars, kChartWidth, blocks)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

bool SlowerBeyond(const TWorkloadComparison& comparison, long double percent) {
  return comparison.result.verdict == TVerdict::slower && comparison.result.changePercent > percent;
}

bool SlowerBeyond(const std::vector<TWorkloadComparison>& comparisons, long double percent) {
  return std::any_of(comparisons.begin(), comparisons.end(),
                     [&](const TWorkloadComparison& c) { return SlowerBeyond(c, percent); });
}

std::string TWorkloadColumn::Label() const {
  const std::string label = WorkloadLabel(workload, argument);
  return copies == 1 ? label : label + " x" + std::to_string(copies);
}

TReportTable CompareReports(const std::vector<TLoadedReport>& reports, bool blocks) {
  TReportTable table;
  std::vector<TWorkloadColumn>& columns = table.columns;
  for (const TLoadedReport& report : reports) {
    for (const TReportWorkload& w : report.workloads) {
      const TWorkloadColumn column{w.workload, w.argument, w.copies};
      if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  }
  table.header = {"Report", "Machine", "Processor"};
  for (const TWorkloadColumn& column : columns) {
    table.header.push_back(column.Label() + " mean [s]");
    table.header.push_back(column.Label() + " score");
  }
  for (const TLoadedReport& report : reports) {
    // The CSV keeps the texts as the report has them, an unknown machine empty as any missing
    // value; Markdown gets them with their control characters shown, and the page cut to what
    // is shown (the terminal's table cuts them from the texts themselves, to its widths).
    std::vector<std::string> plain = {report.path, report.hostName, report.processorName};
    std::vector<std::string> shown = {ShownText(report.path),
                                      ShownText(HostOrDash(report.hostName)),
                                      ShownText(report.processorName)};
    for (const TWorkloadColumn& column : columns) {
      const auto found = std::find_if(report.workloads.begin(), report.workloads.end(),
                                      [&](const TReportWorkload& w) { return column.Holds(w); });
      if (found == report.workloads.end()) {
        plain.insert(plain.end(), {"", ""});
        shown.insert(shown.end(), {"-", "-"});
        continue;
      }
      plain.push_back(PlainNumber(found->seconds.mean));
      shown.push_back(FixedNumber(found->seconds.mean, 3));
      plain.push_back(found->meanScore ? PlainNumber(*found->meanScore) : "");
      shown.push_back(found->meanScore ? FixedNumber(*found->meanScore, 2) : "-");
    }
    table.plainRows.push_back(plain);
    table.shownRows.push_back(shown);
    if (!report.valid) {
      table.notes.push_back(std::to_string(table.shownRows.size()) + ". " +
                            FittedText(HostOrDash(report.hostName), kBarLabelColumns) +
                            ": WRONG RESULTS: its test computed a wrong result (--verify), so its "
                            "times are not those of a sound run");
    }
  }
  table.scaling = ScalingSideBySideLines(reports);
  table.scalingColumns = ScalingExportColumns(reports);

  // A chart per workload: each report's mean against the first report's.
  for (const TWorkloadColumn& column : columns) {
    const TReportWorkload* reference = nullptr;
    std::vector<TBar> bars;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      for (const TReportWorkload& w : reports[i].workloads) {
        if (!column.Holds(w)) {
          continue;
        }
        std::string note = FixedNumber(w.seconds.mean, 3) + " s";
        if (reference == nullptr) {
          reference = &w;
          note += i == 0 ? "  (reference)" : "";
        } else if (i > 0) {
          note += "  " + RatioText(CompareTimes(reference->seconds, w.seconds), blocks);
        }
        bars.push_back({std::to_string(i + 1) + ". " +
                            FittedText(HostOrDash(reports[i].hostName), kBarLabelColumns),
                        w.seconds.mean, note});
      }
    }
    table.chart.push_back(column.Label() + ":");
    for (std::string& line : DrawBarChart(bars, kChartWidth, blocks)) {
      table.chart.push_back("  " + line);
    }
  }
  return table;
}

std::vector<std::string> ReportTableLines(const TReportTable& table) {
  // The name columns are cut from the texts as the reports have them, so that a cut never
  // falls inside a character or an escape; an unknown machine shows as "-".
  auto name = [&](std::size_t row, std::size_t column) -> std::string_view {
    const std::string& text = table.plainRows[row][column];
    return column == 1 ? HostOrDash(text) : std::string_view(text);
  };
  std::vector<std::size_t> widths(table.header.size(), 0);
  std::size_t fileName = kShortestName;
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    widths[i] = DisplayWidth(table.header[i]);
  }
  for (std::size_t r = 0; r < table.shownRows.size(); ++r) {
    const auto& row = table.shownRows[r];
    for (std::size_t i = 0; i < row.size(); ++i) {
      const bool named = i < 3 && r < table.plainRows.size();
      widths[i] = std::max(widths[i], DisplayWidth(named ? ShownText(name(r, i)) : row[i]));
    }
    if (r < table.plainRows.size()) {
      const std::string_view path = name(r, 0);
      const std::size_t slash = path.find_last_of("/\\");
      const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash);
      fileName = std::max(fileName, DisplayWidth(FittedText(file, kLongestFileName)) + 3);
    }
  }
  // A line longer than the console wraps and breaks every column: the widest of the three
  // name columns gives up a column at a time until the table fits, or all are at their
  // shortest (the report's column keeps its file's own name). The exports keep the names whole.
  std::size_t total = 2 * (widths.size() - 1);
  for (const std::size_t width : widths) {
    total += width;
  }
  const std::size_t shortest[3] = {std::min(widths[0], fileName),
                                   std::min(widths[1], kShortestName),
                                   std::min(widths[2], kShortestName)};
  while (total > kTableWidth) {
    std::size_t widest = 3;
    for (std::size_t i = 0; i < 3; ++i) {
      if (widths[i] > shortest[i] && (widest == 3 || widths[i] > widths[widest])) {
        widest = i;
      }
    }
    if (widest == 3) {
      break;
    }
    --widths[widest];
    --total;
  }
  auto format = [&](const std::vector<std::string>& row, std::optional<std::size_t> r) {
    std::vector<std::string> cells = row;
    for (std::size_t i = 0; i < 3 && i < cells.size() && r; ++i) {
      cells[i] =
          i == 0 ? MiddleShortenedText(name(*r, i), widths[i]) : FittedText(name(*r, i), widths[i]);
    }
    // Names to the left, numbers to the right.
    return TableLine(cells, widths, 3);
  };
  std::vector<std::string> lines = {format(table.header, std::nullopt)};
  for (std::size_t r = 0; r < table.shownRows.size(); ++r) {
    lines.push_back(format(table.shownRows[r], r < table.plainRows.size()
                                                   ? std::optional<std::size_t>(r)
                                                   : std::nullopt));
  }
  lines.insert(lines.end(), table.notes.begin(), table.notes.end());
  lines.emplace_back();
  lines.insert(lines.end(), table.chart.begin(), table.chart.end());
  if (!table.scaling.empty()) {
    lines.emplace_back();
    lines.insert(lines.end(), table.scaling.begin(), table.scaling.end());
  }
  return lines;
}

std::string ReportTableCsv(const TReportTable& table) {
  // One table, a row per report: a scaling run's copy counts are columns after the means.
  auto joined = [&](std::vector<std::string> fields, std::size_t r) {
    if (r < table.scalingColumns.plainRows.size()) {
      const std::vector<std::string>& more = table.scalingColumns.plainRows[r];
      fields.insert(fields.end(), more.begin(), more.end());
    }
    return fields;
  };
  std::vector<std::string> header = table.header;
  header.insert(header.end(), table.scalingColumns.header.begin(),
                table.scalingColumns.header.end());
  std::string document = CsvRecord(header);
  for (std::size_t r = 0; r < table.plainRows.size(); ++r) {
    document += CsvRecord(joined(table.plainRows[r], r));
  }
  return document;
}

std::string ReportTableMarkdown(const TReportTable& table) {
  // Whole names, as in the CSV: a Markdown cell cannot hold a line break, so the controls are
  // shown as escapes, which is all that differs from the reports' texts.
  std::vector<std::vector<std::string>> rows = table.shownRows;
  for (std::size_t r = 0; r < rows.size() && r < table.plainRows.size(); ++r) {
    for (std::size_t i = 0; i < 3 && i < rows[r].size(); ++i) {
      const std::string& text = table.plainRows[r][i];
      rows[r][i] = ShowableText(i == 1 ? HostOrDash(text) : std::string_view(text));
    }
  }
  std::string document = MarkdownTable(table.header, rows, 3);
  if (table.scalingColumns.header.empty()) {
    return document;
  }
  // The scaling runs in a table of their own: with the copy counts beside the means, one table
  // would be too wide to read.
  std::vector<std::string> header = {"Report"};
  header.insert(header.end(), table.scalingColumns.header.begin(),
                table.scalingColumns.header.end());
  std::vector<std::vector<std::string>> scaling;
  for (std::size_t r = 0; r < table.scalingColumns.shownRows.size(); ++r) {
    const std::vector<std::string>& cells = table.scalingColumns.shownRows[r];
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c == "-"; })) {
      continue;  // not a scaling run
    }
    std::vector<std::string> row = {r < rows.size() ? rows[r][0] : std::string()};
    row.insert(row.end(), cells.begin(), cells.end());
    scaling.push_back(std::move(row));
  }
  return document +
         "\nScaling runs: the median time of one worker and the throughput, by copies.\n\n" +
         MarkdownTable(header, scaling, 1);
}
