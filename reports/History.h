// The saved runs: every completed test's report, kept in the user's data folder and numbered
// in the order it was saved, so that a later run can be compared with an earlier one by name
// ("@last", "@-2", "@17") and a machine's trend can be listed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct THistoryRun {
  std::uint64_t id;  // from 1, in the order saved
  std::string path;  // the report
};

// A name in the history that looks like a saved run's but is none the listing can read, and why.
struct THistorySkipped {
  std::string path;
  std::string reason;
};

// What the history folder holds, told from the names and the file types alone: nothing is
// opened, so a FIFO or a device named like a run never makes anyone wait.
struct THistoryScan {
  std::vector<THistoryRun> runs;         // files named like runs, oldest first
  std::vector<THistorySkipped> skipped;  // named like runs but not files, in name order
  std::uint64_t highest = 0;             // the highest id any name holds, file or not
  std::string error;  // why the folder cannot be read; empty when it can or does not exist
};

class THistory {
 public:
  // The history in `folder`; an empty folder means the system names none for this user.
  explicit THistory(std::string folder) : folder_(std::move(folder)) {}
  // The user's own: "history" in the program's data folder.
  static THistory OfUser();

  const std::string& Folder() const { return folder_; }
  // The saved runs, oldest first; none when the folder does not exist. Files that are not
  // saved runs are left alone.
  THistoryScan Scan() const;
  std::vector<THistoryRun> Runs() const { return Scan().runs; }
  // The report a reference names: "@last", "@-N" (N runs before the last) or "@ID". Throws
  // EReportRefused, naming the reference, when there is no such run.
  std::string Resolve(const std::string& reference) const;
  // Saves a new run: `write` hands the report to the writer it is given, into a temporary file
  // in the folder (made first, private to the user, when missing); once whole and on the disk
  // it is named run-N.json, N after the highest id there, or the next number free when other
  // programs take N at the same moment. Nothing is ever replaced. False with `error` set when
  // it cannot (empty when `write` failed for a reason of its own); `savedPath`: where it went.
  using TWriter = std::function<bool(std::string_view)>;
  bool Save(const std::function<bool(const TWriter&)>& write, std::string& savedPath,
            std::string& error) const;
  // The same among `runs`, as Runs() listed them: one listing serves many references.
  std::string Resolve(const std::string& reference, const std::vector<THistoryRun>& runs) const;

 private:
  std::string folder_;
};

// A saved run's time stamp for people: "2026-12-16T15:17:04Z" as "2026-12-16 15:17:04",
// shown as ShowableText shows it, "-" when there is none.
std::string RunDateAndTime(const std::string& timestamp);

// True for an argument that names a saved run rather than a file: "@last", "@-N", "@ID", or
// another name beginning with '@' that no file has.
bool IsHistoryReference(const std::string& argument);

// The id of a saved run's file name ("run-17.json"), 0 for any other name (one whose number
// does not fit 64 bits included).
std::uint64_t RunIdOfName(const std::string& name);
