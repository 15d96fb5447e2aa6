// tandrel-bench-cli --history, and the @references to saved runs wherever a report is named.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/CliOptions.h"
#include "reports/History.h"

// Replaces each @reference in --baseline and --compare with the saved run's file. False, with
// the reason in `error` (naming the option and the reference), when one names no saved run.
bool ResolveHistoryReferences(TCliOptions& options, const THistory& history, std::string& error);

// Lists the saved runs through `out` (a line at a time, with its newline) and writes the
// HTML page asked for. Runs that cannot be read are left out, counted on `err`. Returns the
// exit status: 0, 1 when the page cannot be written, 130 when Ctrl-C stopped the reading.
int RunHistoryMode(const TCliOptions& options, const THistory& history, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err = stderr);
