// What a console run writes once its test has ended, from the run's records: the summary, the
// warnings of outliers, the comparison with a baseline, the CSV and Markdown exports, the HTML
// and JSON reports and the history. The run itself only measures and hands the records over.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "cli/CliOptions.h"
#include "reports/HtmlReport.h"
#include "reports/MachineFacts.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"
#include "reports/ResultExport.h"
#include "reports/RunRecord.h"

class TIterationLog;
namespace plat {
class TSafeFile;
}

class TRunReports {
 public:
  struct TSinks {
    std::function<void(const std::string&)> out;   // a line among the run's result lines
    std::function<void(const TRunWarning&)> warn;  // a warning, recorded and shown
  };

  // The records are the run's own and are read when the reports are written: the reports
  // take the test's settings from `settings`, and from `options` only where to write.
  TRunReports(const TCliOptions& options, const TTestSettings& settings, TRunRecord& record,
              const TMachineFacts& machine, const TLineKeeper& lines, TSinks sinks);
  ~TRunReports();
  TRunReports(const TRunReports&) = delete;
  TRunReports& operator=(const TRunReports&) = delete;

  void SetBaseline(TLoadedReport baseline) { baseline_ = std::move(baseline); }

  // Before the test: opens the exports and writes their headers. False, with the reason on
  // standard error, when one cannot be written.
  bool OpenExports();
  // A measured completion's row in the exports.
  void AddRow(const TWorkerRow& row);

  // After a complete test: the summary, the outliers, the comparison with the baseline, the
  // exports and the HTML report. False when an export or the HTML report was lost.
  bool WriteCompleted();
  // The JSON report, complete or not; true when none was asked for.
  bool WriteJson(TIterationLog* log);
  // Saves a completed run in the history; a history that cannot be written costs a line only.
  void SaveRun(TIterationLog* log);

 private:
  void Out(const std::string& line) { sinks_.out(line); }
  void Warn(const TRunWarning& warning) { sinks_.warn(warning); }
  void WarnOfOutliers();
  void WriteComparison();
  bool WriteExports();
  void WriteSummary();
  bool WriteHtml();

  const TCliOptions& options_;
  const TTestSettings& settings_;
  TRunRecord& record_;
  const TMachineFacts& machine_;
  const TLineKeeper& htmlLines_;
  TSinks sinks_;
  std::optional<TLoadedReport> baseline_;
  std::vector<TWorkloadComparison> comparisons_;  // with the baseline, once the test ended
  std::vector<std::string> scalingComparison_;    // a scaling run's, copy count by copy count
  std::unique_ptr<plat::TSafeFile> csv_;
  std::unique_ptr<plat::TSafeFile> markdown_;
};
