// The files a command line writes, checked together before anything runs or is printed, in a
// run and with --compare alike.
#pragma once

#include <string>
#include <vector>

#include "cli/CliOptions.h"

// Empty when every output asked for can be written. Otherwise the line for standard error,
// without the program's name: the first output that cannot be written, as the system tells
// it, or that names the same file as another output or as a report read (the baseline, a
// compared report, one of `savedRuns` that --history reads), which writing it would destroy.
// Two outputs on standard output ("-") are the same file too. No output may take a saved
// run's name in the history (options.historyFolder): neither replace a saved run nor take the
// name of one, so that the history holds only the runs it saved.
std::string CheckOutputFiles(const TCliOptions& options,
                             const std::vector<std::string>& savedRuns = {});

// True when an output goes to standard output: the lines for people then stay off it.
bool StandardOutputTaken(const TCliOptions& options);
