#include "reports/MachineFacts.h"

#include <exception>

#include "sysinfo/uMIRELT_SystemInfo.h"

TMachineFacts ReadMachineFacts(long double measuredTscHz) {
  TMachineFacts facts;
  try {
    const TCPU_Info cpu;
    facts.processor = TProcessorFacts{cpu.CPUName, cpu.VendorID, cpu.CoreID, cpu.WindowsMHz};
  } catch (const std::exception& e) {
    facts.errors.push_back(e.what());
  }
  if (measuredTscHz > 0.0L) {
    facts.measuredTscHz = measuredTscHz;
  }
  try {
    const TOS_Info os;
    facts.system = TSystemFacts{os.OSName, os.Version, os.Build};
  } catch (const std::exception& e) {
    facts.errors.push_back(e.what());
  }
  plat::TProcessorTopology topology = plat::ReadProcessorTopology();
  if (!topology.processors.empty()) {
    facts.topology = std::move(topology);
  }
  return facts;
}
