#include "reports/PrometheusExport.h"

#include <cmath>
#include <functional>
#include <optional>

#include "reports/NumberText.h"
#include "reports/TerminalText.h"

namespace {

// One metric family: its name, its help text, and its value for a workload (none: no sample
// for that workload, such as the score of an unscored one).
struct TFamily {
  const char* name;
  const char* help;
  std::function<std::optional<long double>(const TSummaryRow&)> value;
};

std::string Labels(const TSummaryRow& row) {
  return std::string("{workload=\"") + WorkloadKey(row.workload) + "\",n=\"" +
         std::to_string(row.argument) + "\"}";
}

std::string Header(const char* name, const char* help) {
  return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
}

}  // namespace

std::string PrometheusLabelValue(std::string_view text) {
  std::string escaped;
  for (const char c : ValidUtf8(text)) {
    if (c == '\\' || c == '"') {
      escaped += '\\';
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string PrometheusNumber(long double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "+Inf" : "-Inf";
  }
  return PlainNumber(value);
}

std::string PrometheusText(const TExportedMachine& machine,
                           const std::vector<TSummaryRow>& workloads) {
  std::string text = Header("tandrel_run_info",
                            "The program's version and the machine that ran the test; always 1.");
  text += "tandrel_run_info{version=\"" + PrometheusLabelValue(machine.version) + "\",host=\"" +
          PrometheusLabelValue(machine.hostName) + "\",processor=\"" +
          PrometheusLabelValue(machine.processor) + "\"} 1\n";
  text += Header("tandrel_logical_processors", "Logical processors the system offered the test.");
  text += "tandrel_logical_processors " + std::to_string(machine.logicalProcessors) + "\n";

  const auto seconds = [](long double TSummary::*field) {
    return [field](const TSummaryRow& row) -> std::optional<long double> {
      return row.seconds.*field;
    };
  };
  const TFamily families[] = {
      {"tandrel_worker_median_seconds", "Median seconds per worker over the measured iterations.",
       seconds(&TSummary::median)},
      {"tandrel_worker_mean_seconds", "Mean seconds per worker over the measured iterations.",
       seconds(&TSummary::mean)},
      {"tandrel_worker_min_seconds", "Fewest seconds a worker took in one iteration.",
       seconds(&TSummary::minimum)},
      {"tandrel_worker_max_seconds", "Most seconds a worker took in one iteration.",
       seconds(&TSummary::maximum)},
      {"tandrel_worker_stddev_seconds",
       "Sample standard deviation of the seconds per worker (0 for one iteration).",
       seconds(&TSummary::standardDeviation)},
      {"tandrel_worker_mean_score",
       "Mean score per worker: reference time over measured time times 1000.",
       [](const TSummaryRow& row) -> std::optional<long double> {
         return row.score ? std::optional<long double>(row.score->mean) : std::nullopt;
       }},
      {"tandrel_worker_iterations", "Measured iterations per worker, warm-up left out.",
       [](const TSummaryRow& row) -> std::optional<long double> {
         return static_cast<long double>(row.seconds.count);
       }},
  };
  for (const TFamily& family : families) {
    std::string samples;
    for (const TSummaryRow& row : workloads) {
      if (const std::optional<long double> value = family.value(row)) {
        samples += family.name + Labels(row) + " " + PrometheusNumber(*value) + "\n";
      }
    }
    // A family without samples is left out whole: a HELP line alone says nothing.
    if (!samples.empty()) {
      text += Header(family.name, family.help) + samples;
    }
  }
  return text;
}
