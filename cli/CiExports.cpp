#include "cli/CiExports.h"

#include "cli/ExportTarget.h"
#include "platform/system/ProgramFacts.h"
#include "reports/GithubBenchmarkExport.h"
#include "reports/PrometheusExport.h"

TExportedMachine ExportedMachine(const TMachineFacts& machine, const TFleetFacts& fleet) {
  return {kProgramVersion, fleet.hostName, machine.processor ? machine.processor->name : "",
          fleet.logicalProcessors};
}

bool WriteCiExports(const TCiExportPaths& paths, const TExportedMachine& machine,
                    const std::vector<TSummaryRow>& workloads, const TGateVerdicts& gate) {
  const struct {
    const std::string& path;
    std::string (*text)(const TExportedMachine&, const std::vector<TSummaryRow>&,
                        const TGateVerdicts&);
  } exports[] = {
      {paths.prometheus, [](const TExportedMachine& m, const std::vector<TSummaryRow>& w,
                            const TGateVerdicts&) { return PrometheusText(m, w); }},
      {paths.githubBenchmark, [](const TExportedMachine& m, const std::vector<TSummaryRow>& w,
                                 const TGateVerdicts&) { return GithubBenchmarkJson(m, w); }},
      {paths.junit, [](const TExportedMachine& m, const std::vector<TSummaryRow>&,
                       const TGateVerdicts& g) { return JunitXml(m, g); }},
  };
  bool written = true;
  for (const auto& e : exports) {
    if (e.path.empty()) {
      continue;
    }
    // Replaced whole: a scraper or a CI step reading the file meanwhile sees the previous run
    // whole, never half of this one.
    if (!WriteWholeFile(e.path, e.text(machine, workloads, gate))) {
      written = false;
    }
  }
  return written;
}
