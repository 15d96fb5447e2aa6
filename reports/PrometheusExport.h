// A run in the Prometheus text exposition format, for node_exporter's textfile collector (and
// windows_exporter's): every figure a gauge named "tandrel_..." in base units, the workload
// and its argument as labels, and the program and machine in tandrel_run_info. No sample
// carries a timestamp: the collector refuses files that do.
//
// The workload's argument is the label "n" (the Fibonacci n, Pi's digit count), not a metric
// of its own: times of Fib(40) and Fib(46) do not compare, and as a label each n is a series of
// its own, which a query comparing machines cannot mix up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/ExportedMachine.h"
#include "reports/ResultExport.h"

// The whole file: each metric's HELP and TYPE lines, then its samples, one per workload.
std::string PrometheusText(const TExportedMachine& machine,
                           const std::vector<TSummaryRow>& workloads);

// A label value as the format writes it between its quotes: valid UTF-8 (an ill-formed
// sequence becomes U+FFFD), with backslash, double quote and line feed escaped.
std::string PrometheusLabelValue(std::string_view text);

// A sample's value: the shortest text that reads back as the same double, or NaN, +Inf, -Inf.
std::string PrometheusNumber(long double value);
