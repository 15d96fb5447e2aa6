// The exports for CI servers and monitoring that a completed run writes: Prometheus's text
// format, github-action-benchmark's JSON and the --fail-if-slower gate as JUnit XML. The run
// hands over plain records; the writers in reports/ turn them into text.
#pragma once

#include <string>
#include <vector>

#include "reports/ExportedMachine.h"
#include "reports/FleetFacts.h"
#include "reports/JunitExport.h"
#include "reports/MachineFacts.h"
#include "reports/ResultExport.h"

// Where each export goes: empty for none, "-" for standard output.
struct TCiExportPaths {
  std::string prometheus;
  std::string githubBenchmark;
  std::string junit;
};

// The program and machine as the exports name them.
TExportedMachine ExportedMachine(const TMachineFacts& machine, const TFleetFacts& fleet);

// Writes every export asked for, each replacing its file whole; false, with the reason on
// standard error, when one could not be written (the others are still written). `gate` is
// read only when the JUnit export is asked for, which the options allow only with a baseline
// and --fail-if-slower.
bool WriteCiExports(const TCiExportPaths& paths, const TExportedMachine& machine,
                    const std::vector<TSummaryRow>& workloads, const TGateVerdicts& gate);
