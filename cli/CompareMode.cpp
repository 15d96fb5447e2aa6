#include "cli/CompareMode.h"

#include <vector>

#include "cli/Diagnostics.h"
#include "cli/ExportTarget.h"
#include "cli/OutputFiles.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProgramFacts.h"
#include "reports/HtmlReport.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"
#include "reports/TerminalText.h"

int RunCompareMode(const TCliOptions& options, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err) {
  const std::string unwritable = CheckOutputFiles(options);
  if (!unwritable.empty()) {
    Diagnose(unwritable, err);
    return 2;
  }
  std::vector<TLoadedReport> reports;
  for (const std::string& path : options.compareReports) {
    try {
      reports.push_back(ReadReport(path));
    } catch (const EReportRefused& refusal) {
      Diagnose(refusal.what(), err);
      // Ctrl-C while a report was read or parsed ends the program as it would a test.
      return plat::InterruptRequested() ? 130 : 2;
    }
  }
  const TReportTable table = CompareReports(reports, blocks);
  // An export on standard output has it to itself, so that a script reads it alone. --quiet
  // keeps the table and the chart off it as it keeps a run's result lines: the exports stay.
  if (!StandardOutputTaken(options) && !options.quiet) {
    for (const std::string& line : ReportTableLines(table)) {
      out(line + "\n");
    }
  }

  // The page names each report as the charts of the terminal do.
  std::string html;
  if (!options.htmlPath.empty()) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      names.push_back(std::to_string(i + 1) + ". " + ShownText(HostOrDash(reports[i].hostName)));
    }
    html = RenderHtmlReport(HtmlPageForReports(
        std::string(kProductName) + ": " + std::to_string(reports.size()) + " reports compared",
        reports, names, table));
  }
  int status = 0;
  const struct {
    const std::string& path;
    std::string text;
  } exports[] = {
      {options.csvPath, options.csvPath.empty() ? "" : ReportTableCsv(table)},
      {options.markdownPath, options.markdownPath.empty() ? "" : ReportTableMarkdown(table)},
      {options.htmlPath, html}};
  for (const auto& e : exports) {
    const TExportTarget target(e.path);
    if (target.IsStandardOutput()) {
      out(ForStandardOutput(e.text));
    } else if (target.IsFile() && !WriteWholeFile(e.path, e.text, err)) {
      status = 1;
    }
  }
  return status;
}
