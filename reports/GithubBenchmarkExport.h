// A run as the "customSmallerIsBetter" JSON that github-action-benchmark charts per commit: an
// array of {"name", "unit", "value", "range", "extra"}, one element per workload, its value the
// median seconds per worker. Only times go in, since every value in such a file is read as
// "smaller is better" (a score would chart upside down).
#pragma once

#include <string>
#include <vector>

#include "reports/ExportedMachine.h"
#include "reports/ResultExport.h"

// The whole document, ending in a newline. `name` is the workload's label ("Fib(46)"), which
// stays the same from run to run so that the action keeps one chart per workload; `range` is
// "± " and the sample standard deviation, left out for one iteration, which has no spread;
// `extra` is the machine and the other figures, one per line, as the chart's tooltip shows it.
std::string GithubBenchmarkJson(const TExportedMachine& machine,
                                const std::vector<TSummaryRow>& workloads);
