#include "cli/report/ReportComparison.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "cli/report/BarChart.h"
#include "cli/report/ResultExport.h"
#include "cli/report/TerminalText.h"

namespace {

constexpr int kChartWidth = 40;

struct TSigns {
  const char* times;
  const char* plusMinus;
};

TSigns Signs(bool unicode) {
  return unicode ? TSigns{"\u00d7", "\u00b1"} : TSigns{"x", "+/-"};
}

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

// The widest table that a console of the usual size shows without wrapping, and the fewest
// characters a shortened name keeps.
constexpr std::size_t kTableWidth = 80;
constexpr std::size_t kShortestName = 10;

// `text` in at most `width` characters (not bytes: a name may be "測試.json"): its start and its
// end, which for a path is the file's own name, joined by "...".
std::string Shortened(const std::string& text, std::size_t width) {
  if (DisplayWidth(text) <= width) {
    return text;
  }
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      starts.push_back(i);
    }
  }
  const std::size_t kept = width > 3 ? width - 3 : 0;
  const std::size_t head = kept / 3;
  const std::size_t tail = kept - head;
  return text.substr(0, starts[head]) + "..." + text.substr(starts[starts.size() - tail]);
}

std::string MachineOf(const TLoadedReport& report) {
  return report.hostName.empty() ? "-" : report.hostName;
}

}  // namespace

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
  std::string machine = ShowableText(baseline.hostName);
  if (!baseline.processorName.empty()) {
    machine += (machine.empty() ? "" : ", ") + ShowableText(baseline.processorName);
  }
  std::vector<std::string> lines = {"Compared with the baseline '" + ShowableText(baseline.path) +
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

TReportTable CompareReports(const std::vector<TLoadedReport>& reports, bool blocks) {
  // The workloads of every report, in order of first appearance: reports of other Fibonacci
  // n get columns of their own, since their times do not compare.
  std::vector<std::pair<TWorkload, std::int32_t>> columns;
  for (const TLoadedReport& report : reports) {
    for (const TReportWorkload& w : report.workloads) {
      const std::pair<TWorkload, std::int32_t> column{w.workload, w.argument};
      if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  }
  TReportTable table;
  table.header = {"Report", "Machine", "Processor"};
  for (const auto& [key, argument] : columns) {
    table.header.push_back(WorkloadLabel(key, argument) + " mean [s]");
    table.header.push_back(WorkloadLabel(key, argument) + " score");
  }
  for (const TLoadedReport& report : reports) {
    // The CSV keeps the texts as the report has them, an unknown machine empty as any missing
    // value; the terminal and Markdown get them with their control characters shown.
    std::vector<std::string> plain = {report.path, report.hostName, report.processorName};
    std::vector<std::string> shown = {ShowableText(report.path), ShowableText(MachineOf(report)),
                                      ShowableText(report.processorName)};
    for (const auto& column : columns) {
      const auto found = std::find_if(
          report.workloads.begin(), report.workloads.end(), [&](const TReportWorkload& w) {
            return w.workload == column.first && w.argument == column.second;
          });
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
  }

  // A chart per workload: each report's mean against the first report's.
  for (const auto& [key, argument] : columns) {
    const TReportWorkload* reference = nullptr;
    std::vector<TBar> bars;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      for (const TReportWorkload& w : reports[i].workloads) {
        if (w.workload != key || w.argument != argument) {
          continue;
        }
        std::string note = FixedNumber(w.seconds.mean, 3) + " s";
        if (reference == nullptr) {
          reference = &w;
          note += i == 0 ? "  (reference)" : "";
        } else if (i > 0) {
          note += "  " + RatioText(CompareTimes(reference->seconds, w.seconds), blocks);
        }
        bars.push_back({std::to_string(i + 1) + ". " + ShowableText(MachineOf(reports[i])),
                        w.seconds.mean, note});
      }
    }
    table.chart.push_back(WorkloadLabel(key, argument) + ":");
    for (std::string& line : DrawBarChart(bars, kChartWidth, blocks)) {
      table.chart.push_back("  " + line);
    }
  }
  return table;
}

std::vector<std::string> ReportTableLines(const TReportTable& table) {
  std::vector<std::size_t> widths(table.header.size(), 0);
  auto measure = [&](const std::vector<std::string>& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
  };
  measure(table.header);
  for (const auto& row : table.shownRows) {
    measure(row);
  }
  // A line longer than the console wraps and breaks every column: the widest of the three
  // name columns gives up a character at a time until the table fits, or all are at their
  // shortest. The exports keep the names whole.
  std::size_t total = 2 * (widths.size() - 1);
  for (const std::size_t width : widths) {
    total += width;
  }
  while (total > kTableWidth) {
    const auto widest = std::max_element(widths.begin(), widths.begin() + 3);
    if (*widest <= kShortestName) {
      break;
    }
    --*widest;
    --total;
  }
  auto format = [&](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string cell = i < 3 ? Shortened(row[i], widths[i]) : row[i];
      const std::string padding(widths[i] - DisplayWidth(cell), ' ');
      // Names to the left, numbers to the right.
      line += (i == 0 ? "" : "  ") + (i < 3 ? cell + padding : padding + cell);
    }
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    return line;
  };
  std::vector<std::string> lines = {format(table.header)};
  for (const auto& row : table.shownRows) {
    lines.push_back(format(row));
  }
  lines.emplace_back();
  lines.insert(lines.end(), table.chart.begin(), table.chart.end());
  return lines;
}

std::string ReportTableCsv(const TReportTable& table) {
  std::string document = CsvRecord(table.header);
  for (const auto& row : table.plainRows) {
    document += CsvRecord(row);
  }
  return document;
}

std::string ReportTableMarkdown(const TReportTable& table) {
  return MarkdownTable(table.header, table.shownRows, 3);
}
