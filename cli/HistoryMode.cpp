#include "cli/HistoryMode.h"

#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
#include "platform/system/StandardOutput.h"
#include "reports/HtmlReport.h"
#include "reports/ReportComparison.h"

bool ResolveHistoryReferences(TCliOptions& options, const THistory& history, std::string& error) {
  try {
    if (IsHistoryReference(options.baselinePath)) {
      options.baselinePath = history.Resolve(options.baselinePath);
    }
    for (std::string& report : options.compareReports) {
      if (IsHistoryReference(report)) {
        report = history.Resolve(report);
      }
    }
  } catch (const EReportRefused& refusal) {
    error = std::string("no such saved run: ") + refusal.what();
    return false;
  }
  return true;
}

int RunHistoryMode(const TCliOptions& options, const THistory& history, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err) {
  std::vector<THistoryRow> rows;
  std::size_t unreadable = 0;
  for (const THistoryRun& run : history.Runs()) {
    try {
      rows.push_back({run, ReadReport(run.path)});
    } catch (const EReportRefused&) {
      ++unreadable;  // a report damaged or edited by hand: the others are still worth listing
    }
  }
  if (unreadable > 0) {
    std::fprintf(err, "%s: %zu saved run%s in '%s' could not be read and %s left out\n",
                 kCliProgramName, unreadable, unreadable == 1 ? "" : "s", history.Folder().c_str(),
                 unreadable == 1 ? "is" : "are");
  }
  for (const std::string& line : HistoryListing(rows, blocks)) {
    out(line + "\n");
  }
  if (options.htmlPath.empty()) {
    return 0;
  }
  std::vector<TLoadedReport> reports;
  std::vector<std::string> names;
  for (THistoryRow& row : rows) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in
    // "literal" + std::to_string(...).
    std::string name = "@";
    name += std::to_string(row.run.id);
    name += ' ';
    name += row.report.hostName.empty() ? "-" : row.report.hostName;
    names.push_back(std::move(name));
    reports.push_back(std::move(row.report));
  }
  THtmlPage page = HtmlPageForReports(std::string(kProductName) + ": saved runs", reports, names,
                                      CompareReports(reports, true));
  page.subtitle = std::to_string(reports.size()) + " runs saved in " + history.Folder();
  const std::string html = RenderHtmlReport(page);
  if (options.htmlPath == "-") {
    plat::WriteStandardOutput(html);
    return 0;
  }
  plat::TSafeFile file(options.htmlPath);
  if (file.Open() && file.Write(html) && file.Commit()) {
    return 0;
  }
  std::fprintf(err, "%s: cannot write '%s': %s\n", kCliProgramName, options.htmlPath.c_str(),
               file.Error().c_str());
  return 1;
}
