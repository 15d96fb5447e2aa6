// The program and machine as the CI and monitoring exports name them: plain texts, so that the
// exports need none of the run's records. The texts come from the machine (its host name, its
// processor's name) and are not trusted: each export makes them valid in its own format.
#pragma once

#include <string>

struct TExportedMachine {
  std::string version;    // the program's, "v1.2.0"
  std::string hostName;   // empty when unknown
  std::string processor;  // empty when unknown
  unsigned logicalProcessors = 0;
};
