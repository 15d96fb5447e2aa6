// The files a command line writes, checked together before anything runs or is printed, in a
// run and with --compare alike.
#pragma once

#include <string>

#include "cli/CliOptions.h"

// Empty when every output asked for can be written. Otherwise the line for standard error,
// without the program's name: the first output that cannot be written, as the system tells
// it, or that names the same file as another output or as a report read (the baseline, a
// compared report), which writing it would destroy. Two outputs on standard output ("-")
// are the same file too.
std::string CheckOutputFiles(const TCliOptions& options);

// True when an output goes to standard output: the lines for people then stay off it.
bool StandardOutputTaken(const TCliOptions& options);
