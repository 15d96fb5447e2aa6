#include "reports/JsonReport.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/Scoring.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
#include "reports/ReportReader.h"
#include "reports/RunRecord.h"
#include "stats/Summary.h"

namespace {

using Json = nlohmann::ordered_json;

Json Number(long double value) {
  return static_cast<double>(value);
}

// The machine's facts as the report shows them; a fact that could not be read is null, and
// the reason is among the errors.
Json SystemFacts(const TMachineFacts& machine) {
  Json system = {{"processor_name", nullptr}, {"vendor_id", nullptr},       {"identifier", nullptr},
                 {"nominal_mhz", nullptr},    {"measured_tsc_hz", nullptr}, {"os_name", nullptr},
                 {"os_version", nullptr},     {"os_build", nullptr}};
  if (const auto& cpu = machine.processor) {
    system["processor_name"] = cpu->name;
    system["vendor_id"] = cpu->vendorId;
    system["identifier"] = cpu->identifier;
    system["nominal_mhz"] = cpu->nominalMhz;
  }
  if (machine.measuredTscHz) {
    system["measured_tsc_hz"] = Number(*machine.measuredTscHz);
  }
  if (const auto& os = machine.system) {
    system["os_name"] = os->name;
    system["os_version"] = os->version;
    system["os_build"] = os->build;
  }
  return system;
}

Json Stats(const TRunningStats& values) {
  const TSummary s = values.Summary();
  return {{"count", s.count},
          {"mean", Number(s.mean)},
          {"median", Number(s.median)},
          {"minimum", Number(s.minimum)},
          {"maximum", Number(s.maximum)},
          {"standard_deviation", Number(s.standardDeviation)}};
}

// The processors' clock during the test; where the system exposes none, only that.
Json ClockSamples(const TClockSeries& series) {
  if (!series.available) {
    return {{"available", false}, {"note", "not available"}};
  }
  Json samples = Json::array();
  for (const TClockSample& s : series.samples) {
    samples.push_back({{"seconds", s.seconds},
                       {"iteration", s.iteration},
                       {"mhz", s.mhz ? Json(*s.mhz) : Json()},
                       {"celsius", s.celsius ? Json(*s.celsius) : Json()}});
  }
  return {{"available", true}, {"interval_seconds", series.intervalSeconds}, {"samples", samples}};
}

// The object's members without their braces, indented as members of the top level. A host
// name or system fact that is not UTF-8 is written with U+FFFD in place of its bad bytes: the
// writer would otherwise throw at the end of the whole test, and the report would be lost.
std::string Members(const Json& object) {
  const std::string text = object.dump(2, ' ', false, Json::error_handler_t::replace);
  return text.substr(2, text.size() - 4);  // drops "{\n" and "\n}"
}

}  // namespace

TIterationLog::TIterationLog(const std::string& reportPath)
    : spool_(plat::OpenScratchFile(reportPath == "-" ? std::string() : reportPath)) {
  if (spool_ == nullptr) {
    error_ = std::strerror(errno);
  }
}

TIterationLog::~TIterationLog() {
  if (spool_ != nullptr) {
    std::fclose(spool_);
  }
}

void TIterationLog::Add(const TWorkerResult& result) {
  if (result.iteration != pendingIndex_) {
    FlushIteration();
    pendingIndex_ = result.iteration;
  }
  Json score = nullptr;
  if (result.score) {
    score = *result.score;
  }
  Json cpuSeconds = nullptr;
  if (result.cpuSeconds) {
    cpuSeconds = Number(*result.cpuSeconds);
  }
  const Json worker = {{"workload", WorkloadKey(result.workload)},
                       {"argument", result.argument},
                       {"seconds", Number(result.seconds)},
                       {"cpu_seconds", cpuSeconds},
                       {"score", score}};
  pending_ += (pending_.empty() ? "" : ", ") + worker.dump();
}

void TIterationLog::FlushIteration() {
  if (pending_.empty()) {
    return;
  }
  const std::string record = std::string(any_ ? ",\n" : "") +
                             "    {\"index\": " + std::to_string(pendingIndex_) +
                             ", \"workers\": [" + pending_ + "]}";
  any_ = true;
  pending_.clear();
  if (spool_ != nullptr && std::fwrite(record.data(), 1, record.size(), spool_) != record.size() &&
      error_.empty()) {
    error_ = std::strerror(errno);
  }
}

bool TIterationLog::CopyTo(const std::function<bool(std::string_view)>& write) {
  FlushIteration();
  if (spool_ == nullptr || std::fflush(spool_) != 0) {
    if (error_.empty()) {
      error_ = std::strerror(errno);
    }
    return false;
  }
  std::rewind(spool_);
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, spool_)) > 0) {
    if (!write(std::string_view(buffer, got))) {
      return false;
    }
  }
  if (std::ferror(spool_)) {
    error_ = std::strerror(errno);
    return false;
  }
  std::fseek(spool_, 0, SEEK_END);  // later records append after what was copied
  return error_.empty();
}

bool ScoresComparable(const TTestSettings& settings) {
  return !(settings.runPi && settings.runFib) || settings.fibN == kScoredFibN;
}

bool WriteJsonReport(const TTestSettings& settings, const TRunRecord& record, TIterationLog& log,
                     const TMachineFacts& machine,
                     const std::function<bool(std::string_view)>& write) {
  Json errors = Json::array();
  for (const std::string& error : record.errors) {
    errors.push_back(error);
  }
  for (const std::string& error : machine.errors) {
    errors.push_back(error);
  }

  Json workloads = Json::array();
  for (const TWorkload workload : settings.Workloads()) {
    workloads.push_back(WorkloadKey(workload));
  }
  Json system = SystemFacts(machine);
  const TFleetFacts& fleet = record.fleet;
  system["host_name"] = fleet.hostName.empty() ? Json() : Json(fleet.hostName);
  system["logical_processors"] = fleet.logicalProcessors;
  system["compiler"] = fleet.compiler;
  system["build_type"] = fleet.buildType;
  system["sanitizer"] = fleet.sanitizer.empty() ? Json() : Json(fleet.sanitizer);
  system["scaling_governor"] = fleet.governor ? Json(*fleet.governor) : Json();
  const Json head = {
      {"program", kProductName},
      {"version", kProgramVersion},
      {"report_format", kReportFormatVersion},
      {"timestamp", fleet.timestamp},
      {"reference_seconds",
       {{"pi_alone", Number(kPiAloneSeconds)},
        {"fib_alone", Number(kFibAloneSeconds)},
        {"pi_beside_fib", Number(kPiBesideFibSeconds)},
        {"fib_beside_pi", Number(kFibBesidePiSeconds)},
        {"both_threads", Number(kBothThreadsSeconds)}}},
      {"system", system},
      {"options",
       {{"iterations", settings.iterations},
        {"fib_n", settings.fibN},
        {"workloads", workloads},
        {"quiet", settings.quiet},
        {"warmup", settings.warmup}}},
  };

  const bool comparable = ScoresComparable(settings);
  Json tail = Json::object();
  tail["combined"] = nullptr;
  tail["total_seconds"] = nullptr;
  if (record.end && record.end->complete) {
    tail["total_seconds"] = Number(record.end->totalSeconds);
    if (record.end->combinedScore) {
      tail["combined"] = {{"score", *record.end->combinedScore},
                          {"mean_iteration_seconds", Number(*record.end->meanSeconds)},
                          {"comparable", comparable}};
    }
  }
  Json summary = Json::object();
  for (const auto& [workload, measured] : record.workloads) {
    Json entry = {
        {"seconds", Stats(measured.seconds)},
        {"score",
         measured.scores.Count() == measured.seconds.Count() ? Stats(measured.scores) : Json()}};
    if (workload == TWorkload::wlPi) {
      entry["comparable"] = comparable;
    }
    summary[WorkloadKey(workload)] = entry;
  }
  tail["summary"] = summary;
  tail["interrupted"] = record.interrupted;
  tail["errors"] = errors;
  Json warnings = Json::array();
  for (const TRunWarning& warning : record.warnings) {
    Json entry = {{"kind", WarningKindName(warning.kind)}, {"message", warning.message}};
    if (warning.count) {
      entry["count"] = *warning.count;
      entry["judged"] = warning.judged;
      Json worst = Json::array();
      for (const TWarnedIteration& w : warning.worst) {
        worst.push_back({{"index", w.iteration}, {"seconds", Number(w.seconds)}});
      }
      entry["worst"] = worst;
    }
    warnings.push_back(entry);
  }
  tail["warnings"] = warnings;
  tail["clock_samples"] = ClockSamples(record.clock);

  return write("{\n" + Members(head) + ",\n  \"iterations\": [\n") && log.CopyTo(write) &&
         write("\n  ],\n" + Members(tail) + "\n}\n");
}

std::string JsonReport(const TTestSettings& settings, const TRunRecord& record, TIterationLog& log,
                       const TMachineFacts& machine) {
  std::string text;
  WriteJsonReport(settings, record, log, machine, [&text](std::string_view part) {
    text += part;
    return true;
  });
  return text;
}
