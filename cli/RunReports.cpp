#include "cli/RunReports.h"

#include <cstdio>
#include <string_view>

#include "cli/CiExports.h"
#include "cli/Diagnostics.h"
#include "cli/ExportTarget.h"
#include "platform/system/SafeFile.h"
#include "platform/system/StandardOutput.h"
#include "platform/system/SysUtils.h"
#include "platform/system/TerminalGlyphs.h"
#include "reports/HistorySaving.h"
#include "reports/JsonReport.h"
#include "reports/ReportComparison.h"
#include "reports/RunHtml.h"
#include "reports/ScalingComparison.h"

using namespace plat;

TRunReports::TRunReports(const TCliOptions& options, const TTestSettings& settings,
                         TRunRecord& record, const TMachineFacts& machine, const TLineKeeper& lines,
                         TSinks sinks)
    : options_(options),
      settings_(settings),
      record_(record),
      machine_(machine),
      htmlLines_(lines),
      sinks_(std::move(sinks)) {}

TRunReports::~TRunReports() = default;

void TRunReports::AddRow(const TWorkerRow& row) {
  if (csv_) {
    csv_->Write(CsvWorkerRow(row));
  }
  if (markdown_) {
    markdown_->Write(MarkdownWorkerRow(row));
  }
}

bool TRunReports::WriteCompleted() {
  // A --scaling run's times mix its copy counts, which its tables set apart: a summary or an
  // outlier over all of them would only show that more copies take longer.
  if (record_.scaling.empty()) {
    if (settings_.iterations > 1) {
      WriteSummary();
    }
    WarnOfOutliers();
  }
  if (baseline_) {
    WriteComparison();
  }
  const bool exported = WriteExports();
  return WriteHtml() && exported;
}

// The files are written whole at the end or not at all, so a failed or interrupted test leaves
// an earlier export as it was.
bool TRunReports::OpenExports() {
  const struct {
    const std::string& path;
    std::unique_ptr<TSafeFile>& file;
    std::string header;
  } exports[] = {{options_.csvPath, csv_, CsvHeader()},
                 {options_.markdownPath, markdown_, MarkdownWorkerHeader()}};
  for (const auto& e : exports) {
    if (e.path.empty()) {
      continue;
    }
    e.file = std::make_unique<TSafeFile>(e.path);
    if (!e.file->Open() || !e.file->Write(e.header)) {
      Diagnose("cannot write '" + e.path + "': " + e.file->Error());
      return false;
    }
  }
  return true;
}

bool TRunReports::WriteExports() {
  std::vector<TSummaryRow> summaries;
  for (const auto& [workload, measured] : record_.workloads) {
    summaries.push_back({workload, measured.argument, measured.seconds.Summary(),
                         measured.scores.Count() == measured.seconds.Count()
                             ? std::optional<TSummary>(measured.scores.Summary())
                             : std::nullopt});
  }
  bool written = true;
  const struct {
    const std::string& path;
    TSafeFile* file;
    bool markdown;
  } exports[] = {{options_.csvPath, csv_.get(), false},
                 {options_.markdownPath, markdown_.get(), true}};
  for (const auto& e : exports) {
    if (e.file == nullptr) {
      continue;
    }
    bool ok = !e.markdown || (e.file->Write("\n") && e.file->Write(MarkdownSummaryHeader()));
    for (const TSummaryRow& row : summaries) {
      ok = ok && e.file->Write(e.markdown ? MarkdownSummaryRow(row) : CsvSummaryRows(row));
    }
    if (!ok || !e.file->Commit()) {
      Diagnose("cannot write '" + e.path + "': " + e.file->Error());
      written = false;
    }
  }
  const TGateVerdicts gate{options_.baselinePath, options_.failIfSlowerPercent, comparisons_};
  return WriteCiExports({options_.prometheusPath, options_.githubBenchmarkPath, options_.junitPath},
                        ExportedMachine(machine_, record_.fleet), summaries, gate) &&
         written;
}

// Times far from the rest, found among each workload's stored times: every time up to the
// store's limit, then an even sample whose n-th value is the (n * stride + 1)-th iteration's.
// Then the count of the disturbed iterations that were not warned of one by one.
void TRunReports::WarnOfOutliers() {
  for (const auto& [workload, measured] : record_.workloads) {
    const std::string name = WorkloadLabel(workload, measured.argument);
    if (const auto outliers =
            OutlierWarning(name, measured.seconds.Samples(), measured.seconds.Stride(),
                           measured.seconds.Count(), settings_.warmup)) {
      Warn(*outliers);
    }
  }
}

void TRunReports::WriteComparison() {
  if (!record_.scaling.empty()) {
    // A scaling run's summary mixes its copy counts: it compares count by count alone.
    Out("");
    scalingComparison_ =
        ScalingBaselineLines(*baseline_, record_.scaling, TerminalShowsBlockCharacters());
    for (const std::string& line : scalingComparison_) {
      Out(line);
    }
    return;
  }
  std::vector<TReportWorkload> run;
  for (const auto& [workload, measured] : record_.workloads) {
    const TSummary s = measured.seconds.Summary();
    run.push_back(
        {workload, measured.argument, {s.count, s.mean, s.standardDeviation}, std::nullopt});
  }
  comparisons_ = CompareWithBaseline(*baseline_, run);
  Out("");
  for (const std::string& line :
       BaselineLines(*baseline_, comparisons_, TerminalShowsBlockCharacters())) {
    Out(line);
  }
  record_.slowerThanBaseline = options_.failIfSlowerPercent >= 0.0 &&
                               SlowerBeyond(comparisons_, options_.failIfSlowerPercent);
  if (!record_.slowerThanBaseline ||
      (!options_.quiet && !TExportTarget(options_.jsonPath).IsStandardOutput())) {
    return;
  }
  // Standard output showed none of the verdicts: without these lines a CI log would hold a
  // failed step and no reason.
  for (const TWorkloadComparison& c : comparisons_) {
    if (SlowerBeyond(c, options_.failIfSlowerPercent)) {
      Diagnose("slower than the baseline by more than " +
               PlainNumber(options_.failIfSlowerPercent) +
               " %: " + VerdictLine(c, TerminalShowsBlockCharacters()));
    }
  }
  std::fflush(stderr);
}

void TRunReports::WriteSummary() {
  Out(Format("Summary over %d iterations: mean, median, minimum, maximum, standard deviation",
             {settings_.iterations}));
  for (const auto& [workload, measured] : record_.workloads) {
    const std::string name = WorkloadLabel(workload, measured.argument);
    auto line = [&](const std::string& what, const TRunningStats& values) {
      const TSummary s = values.Summary();
      Out(Format("%s %s: %n, %n, %n, %n, %n",
                 {name, what, s.mean, s.median, s.minimum, s.maximum, s.standardDeviation}));
    };
    line("time (s)", measured.seconds);
    if (measured.scores.Count() == measured.seconds.Count()) {
      line("score", measured.scores);
    }
  }
}

bool TRunReports::WriteJson(TIterationLog* log) {
  const TExportTarget target(options_.jsonPath);
  if (!target.Wanted()) {
    return true;
  }
  if (target.IsStandardOutput()) {
    // A failure here is the standard output's: it is reported when the program ends.
    return WriteJsonReport(settings_, record_, *log, machine_,
                           [](std::string_view part) { return WriteStandardOutput(part); }) ||
           StandardOutputError() != 0;
  }
  TSafeFile file(options_.jsonPath);
  bool written = file.Open();
  if (written) {
    written = WriteJsonReport(settings_, record_, *log, machine_,
                              [&file](std::string_view part) { return file.Write(part); }) &&
              file.Commit();
  }
  if (!written) {
    const std::string reason = !file.Error().empty() ? file.Error() : log->Error();
    Diagnose("cannot write the JSON report to '" + options_.jsonPath + "': " + reason);
    return false;
  }
  return true;
}

bool TRunReports::WriteHtml() {
  const TExportTarget target(options_.htmlPath);
  if (!target.Wanted()) {
    return true;
  }
  const std::string page = RenderHtmlReport(
      HtmlPageForRun({settings_, record_, htmlLines_, baseline_ ? baseline_->path : std::string(),
                      comparisons_, machine_, scalingComparison_}));
  if (target.IsStandardOutput()) {
    return WriteStandardOutput(ForStandardOutput(page)) || StandardOutputError() != 0;
  }
  return WriteWholeFile(options_.htmlPath, page);
}

// A history that cannot be written costs a line, never the test's own status.
void TRunReports::SaveRun(TIterationLog* log) {
  if (options_.historyFolder.empty() || log == nullptr) {
    return;
  }
  std::string saved;
  std::string error;
  if (!SaveToHistory(THistory(options_.historyFolder), settings_, record_, *log, machine_, saved,
                     error)) {
    Diagnose("the run was not saved to the history in '" + options_.historyFolder + "': " + error);
    std::fflush(stderr);
  }
}
