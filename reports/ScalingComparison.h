// Scaling runs (--scaling) set side by side copy count by copy count: this run against a
// baseline, or several reports. A copy count that one of them has and another lacks is named,
// never silently dropped: a comparison that quietly skipped the counts where a machine gave
// out would read as better scaling than it showed.
#pragma once

#include <string>
#include <vector>

#include "reports/ReportReader.h"
#include "reports/ScalingTable.h"

// The median times of one worker at each copy count against the baseline's, per workload:
// both times, which is faster by how much, both throughputs; then the counts only one of them
// has. Empty when neither has scaling rows. `blocks`: the terminal shows the multiplication sign.
std::vector<std::string> ScalingBaselineLines(const TLoadedReport& baseline,
                                              const std::vector<TScalingResult>& run, bool blocks);

// The reports that are scaling runs, side by side per workload: a row per copy count with each
// report's median time and throughput ("-" where it has none), then which report lacks which
// count. Reports are numbered as in the comparison's table (from 1). Empty when no report is
// a scaling run.
std::vector<std::string> ScalingSideBySideLines(const std::vector<TLoadedReport>& reports);

// The scaling runs' rows as columns, for the comparison's CSV and Markdown: for each workload
// and copy count, the median time of one worker and the throughput, one row per report in the
// comparison's order, empty (CSV) or "-" where a report has no such row. No columns when no
// report is a scaling run.
struct TScalingColumns {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> plainRows;  // numbers for machines
  std::vector<std::vector<std::string>> shownRows;  // rounded for people
};
TScalingColumns ScalingExportColumns(const std::vector<TLoadedReport>& reports);
