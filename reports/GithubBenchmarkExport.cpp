#include "reports/GithubBenchmarkExport.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "reports/NumberText.h"

namespace {

// The action reads the range's number with a pattern that wants a digit and at least one more
// character after the sign: "0" alone would not be read, "0.0" is.
std::string Spread(long double standardDeviation) {
  std::string number = PlainNumber(standardDeviation);
  if (number.find_first_of(".e") == std::string::npos) {
    number += ".0";
  }
  return "\u00b1 " + number;
}

std::string Extra(const TExportedMachine& machine, const TSummaryRow& row) {
  std::string machineText = machine.hostName.empty() ? "unknown host" : machine.hostName;
  if (!machine.processor.empty()) {
    machineText += ", " + machine.processor;
  }
  machineText += ", " + std::to_string(machine.logicalProcessors) + " logical processors";
  const TSummary& s = row.seconds;
  std::string extra = "machine: " + machineText + "\niterations: " + std::to_string(s.count) +
                      "\nmean: " + PlainNumber(s.mean) + " s\nminimum: " + PlainNumber(s.minimum) +
                      " s\nmaximum: " + PlainNumber(s.maximum) + " s";
  if (row.score) {
    extra += "\nmean score: " + FixedNumber(row.score->mean, 2);
  }
  return extra + "\nprogram: " + machine.version;
}

}  // namespace

std::string GithubBenchmarkJson(const TExportedMachine& machine,
                                const std::vector<TSummaryRow>& workloads) {
  nlohmann::ordered_json document = nlohmann::ordered_json::array();
  for (const TSummaryRow& row : workloads) {
    if (!std::isfinite(row.seconds.median)) {
      continue;  // JSON has no NaN; a workload with no time has nothing to chart
    }
    nlohmann::ordered_json entry = {{"name", WorkloadLabel(row.workload, row.argument)},
                                    {"unit", "s"},
                                    {"value", static_cast<double>(row.seconds.median)}};
    if (row.seconds.count > 1 && std::isfinite(row.seconds.standardDeviation)) {
      entry["range"] = Spread(row.seconds.standardDeviation);
    }
    entry["extra"] = Extra(machine, row);
    document.push_back(std::move(entry));
  }
  // The machine's texts may hold bytes that are not UTF-8: they become U+FFFD rather than
  // ending the export with an exception.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
