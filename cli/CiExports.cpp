#include "cli/CiExports.h"

#include "cli/Diagnostics.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SafeFile.h"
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
    // Written to a temporary file beside the target and renamed over it: a scraper or a CI
    // step reading the file meanwhile sees the previous run whole, never half of this one.
    // "-" is standard output, whose lost writes the program reports when it ends.
    plat::TSafeFile file(e.path);
    if (!file.Open() || !file.Write(e.text(machine, workloads, gate)) || !file.Commit()) {
      Diagnose("cannot write '" + e.path + "': " + file.Error());
      written = false;
    }
  }
  return written;
}
