// tandrel-bench-cli --history, and the @references to saved runs wherever a report is named.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "reports/History.h"
#include "reports/ReportReader.h"

// Replaces each @reference in --baseline and --compare with the saved run's file. False, with
// the reason in `error` (naming the option and the reference), when one names no saved run.
bool ResolveHistoryReferences(TCliOptions& options, const THistory& history, std::string& error);

// One saved run as the listing shows it.
struct THistoryRow {
  THistoryRun run;
  TLoadedReport report;
};

// The listing for people: a line per run (id, date and time, host, workloads with n,
// iterations, each workload's mean time and score), then for each machine each workload's
// trend over its runs. `blocks`: the terminal shows block characters.
std::vector<std::string> HistoryListing(const std::vector<THistoryRow>& rows, bool blocks);

// Lists the saved runs through `out` (a line at a time, with its newline) and writes the
// HTML page asked for; a page on standard output ("-") is written there alone, without the
// listing. Files named like saved runs that cannot be listed are named on `err` with the
// reason, a few by name and the rest counted. Returns the exit status: 0; 2 when the history
// cannot be read or the page cannot be written or would replace a saved run (checked before
// anything is printed); 1 when writing the page fails at the end;
// 130 when Ctrl-C stopped the reading.
int RunHistoryMode(const TCliOptions& options, const THistory& history, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err = stderr);
