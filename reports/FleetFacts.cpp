#include "reports/FleetFacts.h"

#include "platform/system/HostFacts.h"
#include "reports/BuildInfo.h"

TFleetFacts ReadFleetFacts(std::chrono::system_clock::time_point now) {
  const TBuildInfo& build = ThisBuild();
  return {IsoUtcTimestamp(now), plat::HostName(), plat::LogicalProcessors(), build.compiler,
          build.buildType,      build.sanitizer,  plat::ScalingGovernor()};
}

std::vector<TRunWarning> StartupWarnings(const TFleetFacts& facts,
                                         std::optional<double> loadAverage,
                                         std::optional<double> idleProcessors) {
  std::vector<TRunWarning> warnings;
  for (const auto& warning :
       {GovernorWarning(facts.governor), LoadWarning(loadAverage, idleProcessors),
        BuildWarning(ThisBuild().optimised, facts.buildType, facts.sanitizer)}) {
    if (warning) {
      warnings.push_back(*warning);
    }
  }
  return warnings;
}
