#include "reports/JsonReport.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/Scoring.h"
#include "platform/system/CpuList.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
#include "reports/ReportReader.h"
#include "reports/RunRecord.h"
#include "reports/WorkerProcessor.h"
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

// The processors the program may use: how many, each class of core with its processors
// (fastest first; one class, unnamed, on a machine of one), and the processors that share a
// core (SMT siblings).
void AddTopology(Json& system, const plat::TProcessorTopology& topology) {
  system["usable_logical_processors"] = topology.processors.size();
  Json classes = Json::array();
  for (int c = topology.classes - 1; c >= 0; --c) {
    const std::vector<int> members = topology.OfClass(c);
    if (members.empty()) {
      continue;
    }
    const std::string name = CoreClassName(topology, members.front());
    classes.push_back({{"class", name.empty() ? Json() : Json(name)},
                       {"processors", plat::CpuListText(members)}});
  }
  system["processor_classes"] = classes;
  std::map<int, std::vector<int>> cores;
  for (const plat::TLogicalProcessor& p : topology.processors) {
    cores[p.core].push_back(p.index);
  }
  Json siblings = Json::array();
  for (const auto& [core, members] : cores) {
    if (members.size() > 1) {
      siblings.push_back(plat::CpuListText(members));
    }
  }
  system["smt_siblings"] = siblings;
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
  Json worker = {{"workload", WorkloadKey(result.workload)},
                 {"argument", result.argument},
                 {"seconds", Number(result.seconds)},
                 {"cpu_seconds", cpuSeconds},
                 {"score", score}};
  if (const auto& site = result.site) {
    worker["processor"] = ProcessorJson(
        DescribeWorker(topology_, site->pinned, site->started, site->ended, site->fullSpeed));
  }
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

bool FibScoresComparable(const TTestSettings& settings) {
  return settings.piCopies <= 1 && settings.fibCopies <= 1;
}

bool ScoresComparable(const TTestSettings& settings) {
  return FibScoresComparable(settings) &&
         (!(settings.runPi && settings.runFib) || settings.fibN == kScoredFibN);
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
  if (machine.topology) {
    AddTopology(system, *machine.topology);
  }
  Json head = {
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
  // A scaling run's copy counts are in its rows; any other run names how many workers of each
  // workload it ran at once, so that a run of one copy is never set beside one of eight.
  if (record.scaling.empty()) {
    Json copies = Json::object();
    for (const TWorkload workload : settings.Workloads()) {
      copies[WorkloadKey(workload)] =
          workload == TWorkload::wlPi ? settings.piCopies : settings.fibCopies;
    }
    head["options"]["copies"] = copies;
  }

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
    } else if (!FibScoresComparable(settings)) {
      entry["comparable"] = false;
    }
    summary[WorkloadKey(workload)] = entry;
  }
  tail["summary"] = summary;
  // A --scaling run's table, one entry per workload and copy count; absent in other runs.
  if (!record.scaling.empty()) {
    Json scaling = Json::array();
    for (const TScalingResult& result : record.scaling) {
      Json entry = {{"workload", WorkloadKey(result.workload)},
                    {"copies", result.row.copies},
                    {"median_seconds", Number(result.row.medianSeconds)},
                    {"throughput", Number(result.row.throughput)},
                    {"efficiency", Number(result.row.efficiency)}};
      if (result.row.classEfficiency) {
        entry["class_efficiency"] = Number(*result.row.classEfficiency);
      }
      scaling.push_back(entry);
    }
    tail["scaling"] = scaling;
  }
  tail["interrupted"] = record.interrupted;
  tail["valid"] = record.valid;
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
