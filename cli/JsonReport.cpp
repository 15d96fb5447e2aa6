#include "cli/JsonReport.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/Scoring.h"
#include "app/Version.h"
#include "cli/Summary.h"
#include "platform/SysUtils.h"
#include "sysinfo/uMIRELT_SystemInfo.h"

namespace {

using Json = nlohmann::ordered_json;

const char* WorkloadKey(TWorkload workload) {
  return workload == TWorkload::wlPi ? "pi" : "fib";
}

Json Number(long double value) {
  return static_cast<double>(value);
}

// The machine's facts as the report shows them; a fact that cannot be read is null, and
// the reason goes to `errors`.
Json SystemFacts(const TfrmThreads* form, Json& errors) {
  Json system = {{"processor_name", nullptr}, {"vendor_id", nullptr},       {"identifier", nullptr},
                 {"nominal_mhz", nullptr},    {"measured_tsc_hz", nullptr}, {"os_name", nullptr},
                 {"os_version", nullptr},     {"os_build", nullptr}};
  try {
    const TCPU_Info cpu;
    system["processor_name"] = cpu.CPUName;
    system["vendor_id"] = cpu.VendorID;
    system["identifier"] = cpu.CoreID;
    system["nominal_mhz"] = cpu.WindowsMHz;
  } catch (const std::exception& e) {
    errors.push_back(e.what());
  }
  if (form != nullptr && form->stopWatch && form->stopWatch->cpuSpeed() > 0.0L) {
    system["measured_tsc_hz"] = Number(form->stopWatch->cpuSpeed());
  }
  try {
    const TOS_Info os;
    system["os_name"] = os.OSName;
    system["os_version"] = os.Version;
    system["os_build"] = os.Build;
  } catch (const std::exception& e) {
    errors.push_back(e.what());
  }
  return system;
}

Json Stats(const std::vector<long double>& values) {
  const TSummary s = Summarize(values);
  return {{"count", s.count},
          {"mean", Number(s.mean)},
          {"median", Number(s.median)},
          {"minimum", Number(s.minimum)},
          {"maximum", Number(s.maximum)},
          {"standard_deviation", Number(s.standardDeviation)}};
}

}  // namespace

std::string JsonReport(const TCliOptions& options, const TRunRecord& record,
                       const TfrmThreads* form) {
  Json errors = Json::array();
  for (const std::string& error : record.errors) {
    errors.push_back(error);
  }

  Json workloads = Json::array();
  if (options.runPi) {
    workloads.push_back("pi");
  }
  if (options.runFib) {
    workloads.push_back("fib");
  }
  Json document = {
      {"program", "Tandrel Threads Benchmark"},
      {"version", kProgramVersion},
      {"reference_seconds",
       {{"pi_alone", Number(kPiAloneSeconds)},
        {"fib_alone", Number(kFibAloneSeconds)},
        {"pi_beside_fib", Number(kPiBesideFibSeconds)},
        {"fib_beside_pi", Number(kFibBesidePiSeconds)},
        {"both_threads", Number(kBothThreadsSeconds)}}},
      {"system", SystemFacts(form, errors)},
      {"options",
       {{"iterations", options.iterations},
        {"fib_n", std::max(plat::StrToInt(options.fibN), std::int32_t{1})},
        {"workloads", workloads},
        {"quiet", options.quiet}}},
  };

  Json iterations = Json::array();
  std::map<TWorkload, std::vector<long double>> seconds;
  std::map<TWorkload, std::vector<long double>> scores;
  for (const TRunRecord::Completion& c : record.completions) {
    if (iterations.empty() || iterations.back()["index"] != c.iteration) {
      iterations.push_back({{"index", c.iteration}, {"workers", Json::array()}});
    }
    Json score = nullptr;
    if (c.result.score) {
      score = *c.result.score;
      scores[c.result.workload].push_back(*c.result.score);
    }
    seconds[c.result.workload].push_back(c.result.seconds);
    iterations.back()["workers"].push_back({{"workload", WorkloadKey(c.result.workload)},
                                            {"argument", c.result.argument},
                                            {"seconds", Number(c.result.seconds)},
                                            {"score", score}});
  }
  document["iterations"] = iterations;

  document["combined"] = nullptr;
  document["total_seconds"] = nullptr;
  if (record.end && record.end->complete) {
    document["total_seconds"] = Number(record.end->totalSeconds);
    if (record.end->combinedScore) {
      document["combined"] = {{"score", *record.end->combinedScore},
                              {"mean_iteration_seconds", Number(*record.end->meanSeconds)}};
    }
  }

  Json summary = Json::object();
  for (const auto& [workload, values] : seconds) {
    const auto& workloadScores = scores[workload];
    summary[WorkloadKey(workload)] = {
        {"seconds", Stats(values)},
        {"score", workloadScores.size() == values.size() ? Stats(workloadScores) : Json()}};
  }
  document["summary"] = summary;
  document["interrupted"] = record.interrupted;
  document["errors"] = errors;
  return document.dump(2) + "\n";
}
