// tandrel-bench-cli --compare: earlier reports side by side, nothing run.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/CliOptions.h"

// Checks the exports' destinations, reads every report named in `options`, prints the table
// and the chart through `out` (a line at a time, with its newline; not with --quiet, nor when
// an export goes to standard output), and writes the CSV and
// Markdown exports asked for; an export to "-" goes through `out` in place of the table.
// Returns the exit status: 0; 2 when a report cannot be used or an export cannot be written
// where it is asked for (nothing is printed then, and `err` says why); 1 when writing an
// export failed after all. `blocks`: the terminal shows block characters.
int RunCompareMode(const TCliOptions& options, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err = stderr);
