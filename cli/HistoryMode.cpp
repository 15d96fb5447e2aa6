#include "cli/HistoryMode.h"

#include <optional>
#include <vector>

#include "platform/system/Interrupt.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
#include "platform/system/StandardOutput.h"
#include "reports/HtmlReport.h"
#include "reports/ReportComparison.h"
#include "reports/TerminalText.h"

bool ResolveHistoryReferences(TCliOptions& options, const THistory& history, std::string& error) {
  // The folder is listed once, when a reference first needs it, for all the references: a
  // comparison of thousands of saved runs listed the folder once per run.
  std::optional<std::vector<THistoryRun>> runs;
  auto resolve = [&](std::string& reference) {
    if (IsHistoryReference(reference)) {
      if (!runs) {
        runs = history.Runs();
      }
      reference = history.Resolve(reference, *runs);
    }
  };
  try {
    resolve(options.baselinePath);
    for (std::string& report : options.compareReports) {
      resolve(report);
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
      if (plat::InterruptRequested()) {
        return 130;  // Ctrl-C, not a damaged run
      }
      ++unreadable;  // a report damaged or edited by hand: the others are still worth listing
    }
  }
  if (unreadable > 0) {
    std::fputs(MessageLine(kCliProgramName, std::to_string(unreadable) + " saved run" +
                                                (unreadable == 1 ? "" : "s") + " in '" +
                                                history.Folder() + "' could not be read and " +
                                                (unreadable == 1 ? "is" : "are") + " left out")
                   .c_str(),
               err);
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
    name += row.report.hostName.empty() ? "-" : ShownText(row.report.hostName);
    names.push_back(std::move(name));
    reports.push_back(std::move(row.report));
  }
  THtmlPage page = HtmlPageForReports(std::string(kProductName) + ": saved runs", reports, names,
                                      CompareReports(reports, true));
  page.subtitle = {std::to_string(reports.size()) + " runs saved in ", ShownText(history.Folder())};
  // Each run's date and time beside its name: a history is read by when.
  if (page.reports) {
    page.reports->header.insert(page.reports->header.begin() + 1, "Date and time (UTC)");
    for (std::size_t r = 0; r < page.reports->rows.size() && r < reports.size(); ++r) {
      page.reports->rows[r].insert(page.reports->rows[r].begin() + 1,
                                   RunDateAndTime(reports[r].timestamp));
    }
    ++page.reports->textColumns;
  }
  const std::string html = RenderHtmlReport(page);
  if (options.htmlPath == "-") {
    plat::WriteStandardOutput(plat::StandardOutputIsTerminal() ? ShowableLines(html) : html);
    return 0;
  }
  plat::TSafeFile file(options.htmlPath);
  if (file.Open() && file.Write(html) && file.Commit()) {
    return 0;
  }
  std::fputs(
      MessageLine(kCliProgramName, "cannot write '" + options.htmlPath + "': " + file.Error())
          .c_str(),
      err);
  return 1;
}
