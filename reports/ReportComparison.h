// Comparisons of measured times: this run against a baseline report, with a verdict per
// workload, and several reports side by side. Both print a table and a bar chart, and the
// side-by-side table also exports to CSV and Markdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/ReportReader.h"
#include "reports/ScalingComparison.h"
#include "stats/WelchTest.h"

struct TWorkloadComparison {
  std::string label;  // "Pi(15000)"
  TSampleStats baseline;
  TSampleStats current;
  TComparison result;
};

// What this run will measure, to set beside a baseline before it runs.
struct TRunShape {
  std::int32_t fibN;
  std::vector<TWorkload> workloads;
  bool scaling = false;  // --scaling: its times are set beside the baseline's copy count by count
  // The workers of each workload run at once (--copies); a scaling run's vary.
  std::int32_t piCopies = 1;
  std::int32_t fibCopies = 1;
};

// Empty when the baseline can be compared with the run; otherwise why not: among the reasons a
// baseline whose results were wrong, and a scaling run set against one that is not.
std::string IncomparableReason(const TLoadedReport& baseline, const TRunShape& run);

// Every workload that both have, in the run's order.
std::vector<TWorkloadComparison> CompareWithBaseline(const TLoadedReport& baseline,
                                                     const std::vector<TReportWorkload>& run);

// The comparison for people: a heading naming the baseline, a line per workload with both
// means, the ratio with its band and the verdict, then the bar chart. `blocks`: the terminal
// shows block characters (and so the multiplication and plus-minus signs).
std::vector<std::string> BaselineLines(const TLoadedReport& baseline,
                                       const std::vector<TWorkloadComparison>& comparisons,
                                       bool blocks);

// A workload's line of those: "Fib(46): baseline 10.000 s, this run ...: slower (p = 0.001)".
std::string VerdictLine(const TWorkloadComparison& comparison, bool blocks);

// True when the workload is significantly slower than the baseline by more than `percent`.
bool SlowerBeyond(const TWorkloadComparison& comparison, long double percent);
// True when a workload is.
bool SlowerBeyond(const std::vector<TWorkloadComparison>& comparisons, long double percent);

// A workload's column in a table of several reports: reports of another Fibonacci n or another
// number of copies get columns of their own, since their times do not compare.
struct TWorkloadColumn {
  TWorkload workload;
  std::int32_t argument;  // digits or n
  std::int32_t copies;

  bool Holds(const TReportWorkload& w) const {
    return w.workload == workload && w.argument == argument && w.copies == copies;
  }
  // "Fib(46)", or "Fib(46) x8" for eight workers at once.
  std::string Label() const;
  bool operator==(const TWorkloadColumn&) const = default;
};

// Several reports side by side, the first the reference: one row per report with its machine,
// its processor, and each workload's mean time and mean score.
struct TReportTable {
  std::vector<TWorkloadColumn> columns;  // in order of first appearance
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> plainRows;  // numbers for machines (CSV)
  std::vector<std::vector<std::string>> shownRows;  // numbers rounded for people
  std::vector<std::string> chart;
  // Said under the table: the reports whose test computed wrong results (--verify).
  std::vector<std::string> notes;
  // The scaling runs among the reports, copy count by copy count (ScalingSideBySideLines), and
  // the same as columns for the exports.
  std::vector<std::string> scaling;
  TScalingColumns scalingColumns;
};
TReportTable CompareReports(const std::vector<TLoadedReport>& reports, bool blocks);

// The table with its columns aligned, its notes, then the chart and the scaling runs' table.
std::vector<std::string> ReportTableLines(const TReportTable& table);
std::string ReportTableCsv(const TReportTable& table);
std::string ReportTableMarkdown(const TReportTable& table);

// A comparison's ratio for people: "1.23 × faster ± 0.02", or "the same speed ± 0.02" for
// equal means; `unicode`: the multiplication and plus-minus signs, else "x" and "+/-".
std::string RatioText(const TComparison& c, bool unicode);
