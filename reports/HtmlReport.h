// The HTML report: one self-contained page (inline CSS and SVG; no script, font or image
// from anywhere) with a run's machine, lines, summary and charts, or several reports side by
// side. It reads offline, follows the reader's light or dark scheme, and prints.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reports/ReportComparison.h"
#include "reports/ScalingTable.h"
#include "reports/SvgChart.h"
#include "stats/Summary.h"

// One workload of a run: its summary and its times per iteration.
struct THtmlWorkload {
  std::string label;  // "Fib(46)"
  TSummary seconds;
  std::optional<TSummary> scores;  // none when a completion went unscored
  // The times in iteration order, evenly thinned in a long run: times[k] is iteration
  // 1 + k * stride.
  std::vector<long double> times;
  std::size_t stride = 1;
};

// The processor clock as sampled during the run.
struct THtmlClockSample {
  long double seconds;                 // since the test started
  long double mhz;                     // NaN where the clock could not be read
  std::optional<long double> celsius;  // where the system tells a temperature
};

// A table of text cells; the first `textColumns` columns are text, the rest numbers.
struct THtmlTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::size_t textColumns = 1;
};

// One series of a scaling chart: a workload's rows of one run, by copy count.
struct THtmlScaling {
  std::string name;  // "Fib(46)", or with several reports "2. host Fib(46)"
  std::vector<TScalingRow> rows;
};

struct THtmlPage {
  std::string title;
  // When and where, in pieces: the program's own words, and at the odd places the texts from
  // outside (a host name, a folder), each isolated so that its direction cannot spill over
  // onto the words around it.
  std::vector<std::string> subtitle;
  std::vector<std::pair<std::string, std::string>> facts;
  // The result lines as the program printed them; a long run keeps the first and the last
  // and counts the rest.
  std::vector<std::string> lines;
  std::size_t omittedLines = 0;
  std::size_t linesBeforeOmitted = 0;  // where the omitted lines stood
  std::vector<THtmlWorkload> workloads;
  // With a baseline: its name and each workload's comparison.
  std::string baselineName;
  std::vector<TWorkloadComparison> baseline;
  // With --compare or a history: the reports' table, and one bar chart per workload.
  std::optional<THtmlTable> reports;
  std::vector<std::pair<std::string, std::vector<TSvgBar>>> reportCharts;
  // Not sampled at all: none. Sampled where nothing could be read: an empty series.
  std::optional<std::vector<THtmlClockSample>> clock;
  std::vector<std::string> warnings;
  // Shown first, in red: the run, or a report listed, computed wrong results (--verify).
  std::vector<std::string> wrongResults;
  // A --scaling run's table and charts of throughput and efficiency against copies; with
  // several reports, their charts only.
  std::vector<THtmlScaling> scaling;
  bool scalingTable = true;
  // A scaling run against its baseline, copy count by copy count, as lines of fixed width.
  std::vector<std::string> scalingBaseline;
  // The workloads (by label) whose scores are not comparable with the reference machine's,
  // as the JSON report marks them: their scores say so wherever they are shown.
  std::vector<std::string> incomparableScores;
};

std::string RenderHtmlReport(const THtmlPage& page);

// The summary table of a run's workloads.
THtmlTable SummaryTable(const std::vector<THtmlWorkload>& workloads,
                        const std::vector<std::string>& incomparableScores = {});

// A score as the page shows it when it is not comparable with the reference machine's.
std::string IncomparableScore(const std::string& score);

// Keeps at most `first` + `last` lines of a run's output, counting what falls between.
class TLineKeeper {
 public:
  TLineKeeper(std::size_t first, std::size_t last) : first_(first), last_(last) {}
  void Add(const std::string& line);
  std::vector<std::string> Lines() const;
  std::size_t Omitted() const { return omitted_; }
  // How many of Lines() came before the omitted ones.
  std::size_t Head() const;

 private:
  std::size_t first_;
  std::size_t last_;
  std::vector<std::string> head_;
  std::vector<std::string> tail_;  // a ring of the last lines
  std::size_t tailStart_ = 0;
  std::size_t omitted_ = 0;
};

// Several reports side by side (--compare, or a machine's history): the table as the terminal
// shows it, and a chart per workload with one bar per report, its mean time and a whisker of
// one standard deviation. `names`: how each report is named in the charts.
THtmlPage HtmlPageForReports(const std::string& title, const std::vector<TLoadedReport>& reports,
                             const std::vector<std::string>& names, const TReportTable& table);
