// The console runner's JSON document: the program, the reference times, the machine, the
// options and everything the test measured. Numbers are plain JSON numbers, whatever the
// user's regional settings.
#pragma once

#include <string>

#include "cli/CliOptions.h"
#include "cli/ConsoleRun.h"

// `form` gives the measured clock rate; the machine's other facts are read again.
std::string JsonReport(const TCliOptions& options, const TRunRecord& record,
                       const TfrmThreads* form);
