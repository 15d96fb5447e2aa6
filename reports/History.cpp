#include "reports/History.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/system/NewFile.h"
#include "platform/system/OwnFolder.h"
#include "platform/system/UserDataFolder.h"
#include "reports/ReportReader.h"
#include "reports/TerminalText.h"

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

// The digits of a name shaped like a saved run's ("run-17.json" gives "17"), empty for any other.
std::string RunDigits(const std::string& name) {
  const std::size_t prefix = sizeof kPrefix - 1;
  const std::size_t suffix = sizeof kSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0 || name[prefix] == '0') {
    return {};
  }
  const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
  return digits.find_first_not_of("0123456789") == std::string::npos ? digits : std::string();
}

std::string FileName(std::uint64_t id) {
  return kPrefix + std::to_string(id) + kSuffix;
}

// Why a name shaped like a run's is not one the listing reads, from its type alone (the link
// itself, then what it leads to); empty for a regular file.
std::string NotAFile(const fs::directory_entry& entry) {
  std::error_code error;
  fs::file_status status = entry.symlink_status(error);
  if (!error && fs::is_symlink(status)) {
    status = entry.status(error);
    if (error) {
      return "a symbolic link to nothing that can be read";
    }
  }
  if (error) {
    return error.message();
  }
  switch (status.type()) {
    case fs::file_type::regular:
      return {};
    case fs::file_type::directory:
      return "a folder, not a file";
    case fs::file_type::fifo:
      return "a FIFO, not a file";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device, not a file";
    case fs::file_type::socket:
      return "a socket, not a file";
    default:
      return "not a regular file";
  }
}

}  // namespace

// The time stamp is the saved report's text: 19 bytes of it are enough for an escape that
// writes the clipboard or sets the title, so it is shown, never printed as it came.
std::string RunDateAndTime(const std::string& timestamp) {
  std::string shown = timestamp.substr(0, 19);
  if (shown.size() > 10 && shown[10] == 'T') {
    shown[10] = ' ';
  }
  return shown.empty() ? "-" : FittedText(shown, 19);
}

THistory THistory::OfUser() {
  const std::string data = plat::ProgramDataFolder();
  return THistory(data.empty() ? data : Utf8(FsPath(data) / "history"));
}

THistoryScan THistory::Scan() const {
  THistoryScan scan;
  if (folder_.empty()) {
    return scan;
  }
  std::error_code error;
  fs::directory_iterator it(FsPath(folder_), error);
  if (error == std::errc::no_such_file_or_directory) {
    return scan;  // nothing saved yet
  }
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = Utf8(it->path().filename());
    if (RunDigits(name).empty()) {
      continue;
    }
    const std::uint64_t id = RunIdOfName(name);
    if (id == 0) {
      scan.skipped.push_back({Utf8(it->path()), "its number is too large for a run's id"});
      continue;
    }
    scan.highest = std::max(scan.highest, id);
    const std::string notAFile = NotAFile(*it);
    if (notAFile.empty()) {
      scan.runs.push_back({id, Utf8(it->path())});
    } else {
      scan.skipped.push_back({Utf8(it->path()), notAFile});
    }
  }
  if (error) {
    scan.error = error.message();
  }
  std::sort(scan.runs.begin(), scan.runs.end(),
            [](const THistoryRun& a, const THistoryRun& b) { return a.id < b.id; });
  std::sort(scan.skipped.begin(), scan.skipped.end(),
            [](const THistorySkipped& a, const THistorySkipped& b) { return a.path < b.path; });
  return scan;
}

std::string THistory::Resolve(const std::string& reference) const {
  const THistoryScan scan = Scan();
  if (!scan.error.empty()) {
    throw EReportRefused("'" + reference + "': the history in '" + folder_ +
                         "' cannot be read: " + scan.error);
  }
  return Resolve(reference, scan.runs);
}

std::string THistory::Resolve(const std::string& reference,
                              const std::vector<THistoryRun>& runs) const {
  const std::string name = reference.substr(1);
  auto refuse = [&](const std::string& why) {
    return EReportRefused("'" + reference + "': " + why);
  };
  if (runs.empty()) {
    throw refuse(folder_.empty() ? "this user has no data folder for a history"
                                 : "no run is saved in '" + folder_ + "'");
  }
  std::uint64_t number = 0;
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

bool THistory::Save(const std::function<bool(const TWriter&)>& write, std::string& savedPath,
                    std::string& error) const {
  if (folder_.empty()) {
    error = "this user has no data folder";
    return false;
  }
  error = plat::MakeOwnFolder(folder_);
  if (!error.empty()) {
    return false;
  }
  const THistoryScan scan = Scan();
  if (!scan.error.empty()) {
    error = "the folder cannot be read: " + scan.error;  // the next id would be a guess
    return false;
  }
  constexpr std::uint64_t kLastId = std::numeric_limits<std::uint64_t>::max();
  // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in
  // "literal" + std::string.
  std::string last = "'";
  last += FileName(kLastId);
  last += "' holds the last id there is";
  if (scan.highest == kLastId) {
    error = last;
    return false;
  }
  plat::TNewFile file(folder_);
  if (!file.Open() || !write([&file](std::string_view part) { return file.Write(part); })) {
    error = file.Error();
    return false;
  }
  // Whoever names run-N first keeps it; the others move on to the next number. Each collision
  // is another program's saved run, so the attempts end long before the bound.
  std::uint64_t id = scan.highest + 1;
  for (int attempt = 0; attempt < 100000; ++attempt) {
    const std::string path = Utf8(FsPath(folder_) / FileName(id));
    const int result = file.Publish(path);
    if (result == 0) {
      savedPath = path;
      return true;
    }
    if (result != EEXIST) {
      error = file.Error();
      return false;
    }
    if (id == kLastId) {
      error = last;
      return false;
    }
    ++id;
  }
  error = "no free run id after " + std::to_string(id);
  return false;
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

std::uint64_t RunIdOfName(const std::string& name) {
  const std::string digits = RunDigits(name);
  std::uint64_t id = 0;
  const char* last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(digits.data(), last, id);
  return !digits.empty() && error == std::errc() && end == last ? id : 0;
}
