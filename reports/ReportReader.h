// Reads an earlier JSON report of this program back, for a comparison: as a baseline for a new
// run or as one row among several reports. Everything a comparison needs is checked here, so
// that a report that cannot serve is refused with its reason before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/TestRecords.h"
#include "reports/ScalingTable.h"
#include "stats/WelchTest.h"

// The format of the JSON report this program writes. Reports without the field are of
// format 1, the first one, which is read the same way.
inline constexpr int kReportFormatVersion = 2;

// Why a report cannot be used; the text names the file and the reason, without the program's
// name.
class EReportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One workload's times as a report holds them.
struct TReportWorkload {
  TWorkload workload;
  std::int32_t argument;  // digits or n
  TSampleStats seconds;
  std::optional<long double> meanScore;  // none when any completion went unscored
  // The workers of this workload run at once (options.copies; 1 in reports without it).
  std::int32_t copies = 1;
  // False when the report marks this workload's scores as not comparable with the reference
  // machine's ("comparable": false in its summary).
  bool scoreComparable = true;
};

struct TLoadedReport {
  std::string path;
  int formatVersion;
  std::string programVersion;
  std::string hostName;       // empty in reports of format 1
  std::string processorName;  // empty when the report's machine could not be read
  std::string timestamp;      // empty in reports of format 1
  std::int32_t fibN;
  std::vector<TReportWorkload> workloads;  // in the report's order of options.workloads
  // False when the report says its run found a wrong result ("valid": false): its times are
  // of a machine that computed wrongly. Shown as such wherever it is listed, and refused as a
  // baseline.
  bool valid = true;
  // A --scaling run's rows, each workload's by copy count; empty for any other run.
  std::vector<TScalingResult> scaling;
};

// A report's host as tables, charts and listings name it: "-" when the report names none.
inline std::string_view HostOrDash(std::string_view hostName) {
  return hostName.empty() ? std::string_view("-") : hostName;
}

// Throws EReportRefused when the file cannot be read, is not JSON, is not this program's
// report, has another format version, lacks what a comparison needs, holds no complete time
// for one of its workloads, or does not add up: a summary that its iterations (or, without
// them, its own minimum, maximum and iteration count) contradict, a worker's argument other
// than its workload's, a workload named twice.
TLoadedReport ReadReport(const std::string& path);
// The same, from the document's text; `path` only names it in messages. Texts in it longer
// than a line of any table are cut to 64 KiB first (CutLongJsonStrings).
TLoadedReport ParseReport(std::string text, const std::string& path);
