// The saved runs: every completed test's report, kept in the user's data folder and numbered
// in the order it was saved, so that a later run can be compared with an earlier one by name
// ("@last", "@-2", "@17") and a machine's trend can be listed.
#pragma once

#include <string>
#include <vector>

#include "cli/report/ReportReader.h"

struct THistoryRun {
  unsigned id;       // from 1, in the order saved
  std::string path;  // the report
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
  std::vector<THistoryRun> Runs() const;
  // The report a reference names: "@last", "@-N" (N runs before the last) or "@ID". Throws
  // EReportRefused, naming the reference, when there is no such run.
  std::string Resolve(const std::string& reference) const;
  // Where the next run is saved (the number after the highest), creating the folder (private
  // to the user) first. Empty with `error` set when the folder cannot be made.
  std::string NextRunPath(std::string& error) const;

 private:
  std::string folder_;
};

// True for an argument that names a saved run rather than a file: "@last", "@-N", "@ID", or
// another name beginning with '@' that no file has.
bool IsHistoryReference(const std::string& argument);

// One saved run as the listing shows it.
struct THistoryRow {
  THistoryRun run;
  TLoadedReport report;
};

// The listing for people: a line per run (id, date and time, host, workloads with n,
// iterations, each workload's mean time and score), then for each machine each workload's
// trend over its runs. `blocks`: the terminal shows block characters.
std::vector<std::string> HistoryListing(const std::vector<THistoryRow>& rows, bool blocks);
