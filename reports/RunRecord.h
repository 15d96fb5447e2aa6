// Everything a test measured, as both programs record it and every report reads it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "reports/ClockSampler.h"
#include "reports/FleetFacts.h"
#include "reports/RunWarnings.h"
#include "reports/ScalingTable.h"
#include "stats/Summary.h"

// What a test measured of one workload, as running statistics: the memory a test needs does
// not grow with its iterations.
struct TWorkloadRecord {
  std::int32_t argument = 0;
  TRunningStats seconds;
  TRunningStats scores;  // of the scored completions only
  TDisturbanceTally disturbed;
};

// Everything a test measured.
struct TRunRecord {
  std::map<TWorkload, TWorkloadRecord> workloads;
  std::optional<TTestEnd> end;
  bool interrupted = false;
  // False when --verify found a worker's result wrong: the times were measured, but of a
  // computation that went wrong, so no report may set them beside others as a sound run.
  bool valid = true;
  std::vector<std::string> errors;    // error reports and messages written during the run
  TFleetFacts fleet;                  // where and how the test ran, read at its start
  std::vector<TRunWarning> warnings;  // in the order they were given
  bool slowerThanBaseline = false;    // beyond --fail-if-slower
  TClockSeries clock;                 // the processors' clock during the measured test
  // A --scaling run: each workload's row per copy count, workload by workload; empty otherwise.
  std::vector<TScalingResult> scaling;

  // Counts one worker's completion into its workload's statistics.
  void Add(const TWorkerResult& result) {
    TWorkloadRecord& workload = workloads[result.workload];
    workload.argument = result.argument;
    workload.seconds.Add(result.seconds);
    if (result.score) {
      workload.scores.Add(*result.score);
    }
  }
};
