#include "cli/ReportReader.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Scoring.h"
#include "cli/Summary.h"
#include "platform/ProgramFacts.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kProgramName = kProductName;

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw EReportRefused("'" + path + "': " + reason);
}

// The member at `where` (a dotted path, for the message) of the expected kind.
const Json& Member(const Json& object, const char* name, Json::value_t kind,
                   const std::string& where, const std::string& path) {
  const auto found = object.find(name);
  const bool numeric = kind == Json::value_t::number_float;
  if (found == object.end() || (numeric ? !found->is_number() : found->type() != kind)) {
    Refuse(path, "malformed report: '" + where + "' is missing or not " +
                     (numeric                                  ? "a number"
                      : kind == Json::value_t::object          ? "an object"
                      : kind == Json::value_t::array           ? "an array"
                      : kind == Json::value_t::number_unsigned ? "a whole number"
                                                               : "a string"));
  }
  return *found;
}

std::int32_t WholeNumber(const Json& object, const char* name, const std::string& where,
                         const std::string& path) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer() || *found < 0 || *found > INT32_MAX) {
    Refuse(path, "malformed report: '" + where + "' is missing or not a whole number");
  }
  return found->get<std::int32_t>();
}

std::string OptionalText(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The times of one workload: from the summary, whose count, mean and standard deviation are
// exact over any number of iterations, or else from the iterations themselves.
TReportWorkload ReadWorkload(const Json& document, const std::string& key, std::int32_t argument,
                             const std::string& path) {
  TReportWorkload workload{key, argument, {0, 0.0L, 0.0L}, std::nullopt};
  const Json* summary = nullptr;
  if (const auto all = document.find("summary"); all != document.end() && all->is_object()) {
    if (const auto entry = all->find(key); entry != all->end() && entry->is_object()) {
      summary = &*entry;
    }
  }
  if (summary != nullptr) {
    const std::string where = "summary." + key + ".seconds";
    const Json& seconds = Member(*summary, "seconds", Json::value_t::object, where, path);
    workload.seconds.count =
        static_cast<std::size_t>(WholeNumber(seconds, "count", where + ".count", path));
    workload.seconds.mean =
        Member(seconds, "mean", Json::value_t::number_float, where + ".mean", path).get<double>();
    workload.seconds.standardDeviation =
        Member(seconds, "standard_deviation", Json::value_t::number_float,
               where + ".standard_deviation", path)
            .get<double>();
    if (const auto score = summary->find("score"); score != summary->end() && score->is_object()) {
      if (const auto mean = score->find("mean"); mean != score->end() && mean->is_number()) {
        workload.meanScore = mean->get<double>();
      }
    }
  } else {
    std::vector<long double> seconds;
    std::vector<long double> scores;
    bool allScored = true;
    for (const Json& iteration :
         Member(document, "iterations", Json::value_t::array, "iterations", path)) {
      const Json& workers =
          Member(iteration, "workers", Json::value_t::array, "iterations[].workers", path);
      for (const Json& worker : workers) {
        if (OptionalText(worker, "workload") != key) {
          continue;
        }
        seconds.push_back(Member(worker, "seconds", Json::value_t::number_float,
                                 "iterations[].workers[].seconds", path)
                              .get<double>());
        const auto score = worker.find("score");
        if (score != worker.end() && score->is_number()) {
          scores.push_back(score->get<double>());
        } else {
          allScored = false;
        }
      }
    }
    const TSummary s = Summarize(seconds);
    workload.seconds = {s.count, s.mean, s.standardDeviation};
    if (allScored && !scores.empty()) {
      workload.meanScore = Summarize(scores).mean;
    }
  }
  if (workload.seconds.count == 0 || !(workload.seconds.mean > 0.0L)) {
    Refuse(path, "the report holds no completed time for " + WorkloadLabel(key, argument));
  }
  return workload;
}

}  // namespace

std::string WorkloadLabel(const std::string& key, std::int32_t argument) {
  return (key == "pi" ? "Pi(" : "Fib(") + std::to_string(argument) + ")";
}

TLoadedReport ParseReport(const std::string& text, const std::string& path) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& error) {
    // nlohmann's message names the line and column; its prefix names nlohmann.
    std::string what = error.what();
    const std::size_t detail = what.find("parse error");
    Refuse(path, "malformed report: not JSON (" +
                     (detail == std::string::npos ? what : what.substr(detail)) + ")");
  }
  if (!document.is_object() || OptionalText(document, "program") != kProgramName) {
    Refuse(path, std::string("not a report of the ") + kProgramName);
  }

  TLoadedReport report;
  report.path = path;
  report.formatVersion = 1;
  if (document.contains("report_format")) {
    const auto& format = document["report_format"];
    if (!format.is_number_integer()) {
      Refuse(path, "malformed report: 'report_format' is not a whole number");
    }
    report.formatVersion = format.get<int>();
  }
  if (report.formatVersion != 1 && report.formatVersion != kReportFormatVersion) {
    Refuse(path, "the report's format version " + std::to_string(report.formatVersion) +
                     " differs from this program's (" + std::to_string(kReportFormatVersion) +
                     "); run the benchmark again with this version");
  }
  report.programVersion = OptionalText(document, "version");
  report.timestamp = OptionalText(document, "timestamp");
  if (const auto system = document.find("system");
      system != document.end() && system->is_object()) {
    report.processorName = OptionalText(*system, "processor_name");
    report.hostName = OptionalText(*system, "host_name");
  }
  if (document.value("interrupted", false)) {
    Refuse(path, "the report's test was interrupted: its times are incomplete");
  }

  const Json& options = Member(document, "options", Json::value_t::object, "options", path);
  report.fibN = WholeNumber(options, "fib_n", "options.fib_n", path);
  const Json& workloads =
      Member(options, "workloads", Json::value_t::array, "options.workloads", path);
  for (const Json& workload : workloads) {
    const std::string key = workload.is_string() ? workload.get<std::string>() : std::string();
    if (key != "pi" && key != "fib") {
      Refuse(path,
             "malformed report: unknown workload " + workload.dump() + " in 'options.workloads'");
    }
    const bool repeated = std::any_of(report.workloads.begin(), report.workloads.end(),
                                      [&](const TReportWorkload& w) { return w.key == key; });
    if (!repeated) {
      report.workloads.push_back(
          ReadWorkload(document, key, key == "pi" ? kPiDigits : report.fibN, path));
    }
  }
  if (report.workloads.empty()) {
    Refuse(path, "malformed report: 'options.workloads' is empty");
  }
  return report;
}

TLoadedReport ReadReport(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Refuse(path, "cannot be read");
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    Refuse(path, "cannot be read");
  }
  return ParseReport(text.str(), path);
}

std::string IncomparableReason(const TLoadedReport& baseline, const TRunShape& run) {
  auto names = [](std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end(), std::greater<>());  // "pi" before "fib"
    std::string text;
    for (const std::string& key : keys) {
      text += (text.empty() ? "" : " and ") + key;
    }
    return text;
  };
  std::vector<std::string> baselineKeys;
  for (const TReportWorkload& w : baseline.workloads) {
    baselineKeys.push_back(w.key);
  }
  if (names(baselineKeys) != names(run.workloads)) {
    return "the baseline ran " + names(baselineKeys) + ", this run " + names(run.workloads) +
           ": a different set of workloads, whose times are not comparable";
  }
  const bool fib =
      std::find(run.workloads.begin(), run.workloads.end(), "fib") != run.workloads.end();
  if (fib && baseline.fibN != run.fibN) {
    return "the baseline ran Fibonacci n = " + std::to_string(baseline.fibN) +
           ", this run n = " + std::to_string(run.fibN) + ": a different Fibonacci n";
  }
  return "";
}
