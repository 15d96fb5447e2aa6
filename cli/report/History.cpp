#include "cli/report/History.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/report/BarChart.h"
#include "cli/report/ResultExport.h"
#include "cli/report/Sparkline.h"
#include "cli/report/TerminalText.h"
#include "platform/system/UserDataFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "run-";
constexpr char kSuffix[] = ".json";

// Paths are UTF-8 strings everywhere in the program; the file system library takes them as
// such only through char8_t, which also gives the wide names on Windows.
fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The id of a saved run's file name ("run-17.json"), or 0 for any other name.
unsigned RunId(const std::string& name) {
  const std::size_t prefix = sizeof kPrefix - 1;
  const std::size_t suffix = sizeof kSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0 || name[prefix] == '0') {
    return 0;
  }
  unsigned id = 0;
  const char* first = name.data() + prefix;
  const char* last = name.data() + name.size() - suffix;
  const auto [end, error] = std::from_chars(first, last, id);
  return error == std::errc() && end == last ? id : 0;
}

std::string FileName(unsigned id) {
  return kPrefix + std::to_string(id) + kSuffix;
}

// "2026-12-16T15:17:04Z" as "2026-12-16 15:17:04".
std::string DateAndTime(const std::string& timestamp) {
  std::string shown = timestamp.substr(0, 19);
  if (shown.size() > 10 && shown[10] == 'T') {
    shown[10] = ' ';
  }
  return shown.empty() ? "-" : shown;
}

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  return text + std::string(width > shown ? width - shown : 0, ' ');
}

// Shown as text whatever a saved report holds: a host name or processor name comes from the
// machine's own files, and must not drive the terminal.
std::string Machine(const TLoadedReport& report) {
  std::string machine = report.hostName.empty() ? "-" : report.hostName;
  return ShowableText(report.processorName.empty() ? machine
                                                   : machine + ", " + report.processorName);
}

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
      iterations = std::max(iterations, w.seconds.count);
      results += (results.empty() ? "" : "  ") + WorkloadLabel(w.workload, w.argument) + " " +
                 FixedNumber(w.seconds.mean, 3) + " s" +
                 (w.meanScore ? ", score " + FixedNumber(*w.meanScore, 0) : "");
    }
    table.push_back({"@" + std::to_string(row.run.id), DateAndTime(r.timestamp),
                     r.hostName.empty() ? "-" : ShowableText(r.hostName),
                     workloads + " n=" + std::to_string(r.fibN), std::to_string(iterations),
                     results});
  }
  std::vector<std::size_t> widths(table.front().size(), 0);
  for (const auto& line : table) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(line[c]));
    }
  }
  std::vector<std::string> lines;
  for (const auto& line : table) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      text += c + 1 < line.size() ? Padded(line[c], widths[c]) + "  " : line[c];
    }
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

THistory THistory::OfUser() {
  const std::string data = plat::ProgramDataFolder();
  return THistory(data.empty() ? data : Utf8(FsPath(data) / "history"));
}

std::vector<THistoryRun> THistory::Runs() const {
  std::vector<THistoryRun> runs;
  std::error_code error;
  if (folder_.empty()) {
    return runs;
  }
  for (fs::directory_iterator it(FsPath(folder_), error), end; !error && it != end;
       it.increment(error)) {
    const unsigned id = RunId(Utf8(it->path().filename()));
    if (id != 0) {
      runs.push_back({id, Utf8(it->path())});
    }
  }
  std::sort(runs.begin(), runs.end(),
            [](const THistoryRun& a, const THistoryRun& b) { return a.id < b.id; });
  return runs;
}

std::string THistory::Resolve(const std::string& reference) const {
  const std::vector<THistoryRun> runs = Runs();
  const std::string name = reference.substr(1);
  auto refuse = [&](const std::string& why) {
    return EReportRefused("'" + reference + "': " + why);
  };
  if (runs.empty()) {
    throw refuse(folder_.empty() ? "this user has no data folder for a history"
                                 : "no run is saved in '" + folder_ + "'");
  }
  unsigned number = 0;
  const bool before = name.size() > 1 && name[0] == '-';
  const char* first = name.data() + (before ? 1 : 0);
  const auto [end, parsed] = std::from_chars(first, name.data() + name.size(), number);
  const bool numeric = parsed == std::errc() && end == name.data() + name.size() && first != end;
  if (name == "last" || (before && numeric)) {
    const std::size_t back = name == "last" ? 0 : number;
    if (back >= runs.size()) {
      throw refuse("only " + std::to_string(runs.size()) + " runs are saved");
    }
    return runs[runs.size() - 1 - back].path;
  }
  if (!numeric) {
    throw refuse("a saved run is named @last, @-N or @ID");
  }
  const auto found = std::find_if(runs.begin(), runs.end(),
                                  [&](const THistoryRun& run) { return run.id == number; });
  if (found == runs.end()) {
    throw refuse("no saved run has that id (see --history)");
  }
  return found->path;
}

std::string THistory::NextRunPath(std::string& error) const {
  if (folder_.empty()) {
    error = "this user has no data folder";
    return {};
  }
  std::error_code failure;
  fs::create_directories(FsPath(folder_), failure);
  if (failure) {
    error = failure.message();
    return {};
  }
  // Only the user reads their history: the folders made here are private.
  fs::permissions(FsPath(folder_), fs::perms::owner_all, fs::perm_options::replace, failure);
  const std::vector<THistoryRun> runs = Runs();
  // Joined as Runs() lists them, with the system's own separator.
  return Utf8(FsPath(folder_) / FileName(runs.empty() ? 1 : runs.back().id + 1));
}

bool IsHistoryReference(const std::string& argument) {
  if (argument.empty() || argument[0] != '@') {
    return false;
  }
  // "@last", "@-N" and "@ID" always name a saved run. Any other name is a file where there is
  // one ("@x.json"); where there is none it is taken for a mistyped reference, whose refusal
  // tells the forms a reference takes.
  const std::string name = argument.substr(1);
  const std::size_t first = name.size() > 1 && name[0] == '-' ? 1 : 0;
  const bool number =
      name.size() > first &&
      std::all_of(name.begin() + first, name.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (name == "last" || number) {
    return true;
  }
  std::error_code failure;
  return !fs::exists(fs::symlink_status(FsPath(argument), failure));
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
    for (const TReportWorkload& w : row.report.workloads) {
      trends[machine][WorkloadLabel(w.workload, w.argument)].push_back(w.seconds.mean);
    }
  }
  lines.emplace_back();
  lines.push_back("Mean time per run, oldest first:");
  for (const std::string& machine : machines) {
    lines.push_back(machine + ":");
    for (const auto& [label, means] : trends[machine]) {
      lines.push_back("  " + Padded(label, 10) + " " + Sparkline(means, blocks) + "  " +
                      FixedNumber(means.front(), 3) + " s .. " + FixedNumber(means.back(), 3) +
                      " s");
    }
  }
  return lines;
}
