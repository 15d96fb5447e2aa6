#include "cli/HistoryMode.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "cli/Diagnostics.h"
#include "cli/ExportTarget.h"
#include "cli/OutputFiles.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/StandardOutput.h"
#include "reports/HtmlReport.h"
#include "reports/NumberText.h"
#include "reports/ReportComparison.h"
#include "reports/Sparkline.h"
#include "reports/TerminalText.h"
#include "reports/TextTable.h"

namespace {

// How many skipped files are named one by one; the rest are counted.
constexpr std::size_t kSkippedNamed = 5;

std::string FileNameOf(const std::string& path) {
  const std::u8string name =
      std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
  return std::string(name.begin(), name.end());
}

// A reader's refusal without the path it begins with: the line names the file already.
std::string Reason(const std::string& refusal, const std::string& path) {
  const std::string named = "'" + path + "': ";
  return refusal.rfind(named, 0) == 0 ? refusal.substr(named.size()) : refusal;
}

void ReportSkipped(const std::vector<THistorySkipped>& skipped, const THistory& history,
                   std::FILE* err) {
  if (skipped.empty()) {
    return;
  }
  Diagnose(std::to_string(skipped.size()) + " file" + (skipped.size() == 1 ? "" : "s") +
               " named like saved runs in '" + history.Folder() + "' " +
               (skipped.size() == 1 ? "is" : "are") + " left out:",
           err);
  for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamed; ++i) {
    Diagnose("  " + FileNameOf(skipped[i].path) + ": " + skipped[i].reason, err);
  }
  if (skipped.size() > kSkippedNamed) {
    Diagnose("  and " + std::to_string(skipped.size() - kSkippedNamed) + " more", err);
  }
}

// Shown as text whatever a saved report holds: a host name or processor name comes from the
// machine's own files, and must not drive the terminal.
std::string Machine(const TLoadedReport& report) {
  std::string machine = ShownText(HostOrDash(report.hostName));
  return report.processorName.empty() ? machine : machine + ", " + ShownText(report.processorName);
}

// A host's column in the listing: the full name stays in the saved report.
constexpr std::size_t kHostColumns = 40;

std::vector<std::string> RunLines(const std::vector<THistoryRow>& rows) {
  std::vector<std::vector<std::string>> table = {
      {"id", "date and time (UTC)", "host", "workloads", "iterations", "results"}};
  for (const THistoryRow& row : rows) {
    const TLoadedReport& r = row.report;
    std::string workloads;
    std::string results;
    std::size_t iterations = 0;
    for (const TReportWorkload& w : r.workloads) {
      workloads += workloads.empty() ? "" : "+";
      workloads += WorkloadKey(w.workload);
      // The times count workers: each iteration of a run of copies ran `copies` of them, and a
      // scaling run's tests ran each of its copy counts for the same iterations.
      std::size_t workersPerIteration = 0;
      for (const TScalingResult& s : r.scaling) {
        workersPerIteration +=
            s.workload == w.workload ? static_cast<std::size_t>(s.row.copies) : 0;
      }
      if (workersPerIteration == 0) {
        workersPerIteration = static_cast<std::size_t>(w.copies);
      }
      iterations = std::max(iterations, w.seconds.count / workersPerIteration);
      // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in
      // "literal" + std::string.
      results += results.empty() ? "" : "  ";
      results += TWorkloadColumn{w.workload, w.argument, w.copies}.Label();
      results += ' ';
      results += FixedNumber(w.seconds.mean, 3);
      results += " s";
      if (w.meanScore) {
        results += ", score ";
        results += FixedNumber(*w.meanScore, 0);
      }
    }
    if (!r.scaling.empty()) {
      // A scaling run's summary mixes its copy counts: the listing says so beside it.
      int most = 0;
      for (const TScalingResult& s : r.scaling) {
        most = std::max(most, s.row.copies);
      }
      results += "  (--scaling to ";
      results += std::to_string(most);
      results += " copies)";
    }
    if (!r.valid) {
      // Marked first, where the eye lands: these times are not of a sound run.
      std::string marked = "WRONG RESULTS (--verify)  ";
      marked += results;
      results = marked;
    }
    std::string id = "@";
    id += std::to_string(row.run.id);
    table.push_back(
        {id, RunDateAndTime(r.timestamp), FittedText(HostOrDash(r.hostName), kHostColumns),
         workloads + " n=" + std::to_string(r.fibN), std::to_string(iterations), results});
  }
  const std::vector<std::size_t> widths = ColumnWidths(table);
  std::vector<std::string> lines;
  for (const auto& line : table) {
    lines.push_back(TableLine(line, widths, line.size()));
  }
  return lines;
}

}  // namespace

bool ResolveHistoryReferences(TCliOptions& options, const THistory& history, std::string& error) {
  // The folder is listed once, when a reference first needs it, for all the references: a
  // comparison of thousands of saved runs listed the folder once per run.
  std::optional<std::vector<THistoryRun>> runs;
  auto resolve = [&](std::string& reference) {
    if (IsHistoryReference(reference)) {
      if (!runs) {
        THistoryScan scan = history.Scan();
        if (!scan.error.empty()) {
          throw EReportRefused("'" + reference + "': the history in '" + history.Folder() +
                               "' cannot be read: " + scan.error);
        }
        runs = std::move(scan.runs);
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
  const THistoryScan scan = history.Scan();
  if (!scan.error.empty()) {
    Diagnose("cannot read the history in '" + history.Folder() + "': " + scan.error, err);
    return 2;
  }
  // The page must not replace a saved run it is made from, nor anything else named like one:
  // checked before a line is printed, as every mode checks its outputs.
  if (!options.htmlPath.empty()) {
    std::vector<std::string> read;
    for (const THistoryRun& run : scan.runs) {
      read.push_back(run.path);
    }
    for (const THistorySkipped& skipped : scan.skipped) {
      read.push_back(skipped.path);
    }
    const std::string unwritable = CheckOutputFiles(options, read);
    if (!unwritable.empty()) {
      Diagnose(unwritable, err);
      return 2;
    }
  }

  std::vector<THistoryRow> rows;
  std::vector<THistorySkipped> skipped = scan.skipped;
  for (const THistoryRun& run : scan.runs) {
    try {
      rows.push_back({run, ReadReport(run.path)});
    } catch (const EReportRefused& refusal) {
      if (plat::InterruptRequested()) {
        return 130;  // Ctrl-C, not a damaged run
      }
      // A report damaged or edited by hand: the others are still worth listing.
      skipped.push_back({run.path, Reason(refusal.what(), run.path)});
    }
  }
  ReportSkipped(skipped, history, err);
  // A page on standard output has it to itself, so that `> page.html` is the page alone.
  if (!StandardOutputTaken(options)) {
    for (const std::string& line : HistoryListing(rows, blocks)) {
      out(line + "\n");
    }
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
    name += ShownText(HostOrDash(row.report.hostName));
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
  if (TExportTarget(options.htmlPath).IsStandardOutput()) {
    // Not through `out`, which carries the listing: --quiet keeps that off, never the page.
    plat::WriteStandardOutput(ForStandardOutput(html));
    return 0;
  }
  return WriteWholeFile(options.htmlPath, html, err) ? 0 : 1;
}

std::vector<std::string> HistoryListing(const std::vector<THistoryRow>& rows, bool blocks) {
  if (rows.empty()) {
    return {"No runs are saved yet."};
  }
  std::vector<std::string> lines = RunLines(rows);
  // Each machine's trend, per workload, over its runs in the order they were saved.
  std::map<std::string, std::map<std::string, std::vector<long double>>> trends;
  std::vector<std::string> machines;
  for (const THistoryRow& row : rows) {
    const std::string machine = Machine(row.report);
    if (trends.find(machine) == trends.end()) {
      machines.push_back(machine);
    }
    // Listed above, but no point of the machine's trend: wrong results' times, and a scaling
    // run's, which mix its copy counts.
    if (!row.report.valid || !row.report.scaling.empty()) {
      continue;
    }
    // Runs of copies make a trend of their own: eight workers at once take longer each.
    for (const TReportWorkload& w : row.report.workloads) {
      trends[machine][TWorkloadColumn{w.workload, w.argument, w.copies}.Label()].push_back(
          w.seconds.mean);
    }
  }
  lines.emplace_back();
  lines.push_back("Mean time per run, oldest first:");
  for (const std::string& machine : machines) {
    lines.push_back(machine + ":");
    for (const auto& [label, means] : trends[machine]) {
      lines.push_back("  " + PaddedText(label, 10) + " " + Sparkline(means, blocks) + "  " +
                      FixedNumber(means.front(), 3) + " s .. " + FixedNumber(means.back(), 3) +
                      " s");
    }
  }
  return lines;
}
