// Where one worker of a placed test ran, for its `processor` object in the JSON report: the
// processor it was pinned to, the ones it started and ended on, its class of core on a hybrid
// machine, and whether the system granted it full speed. Workers of the default test have none.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/system/ProcessorTopology.h"
#include "platform/system/ThreadPlacement.h"

struct TWorkerProcessor {
  std::optional<int> pinned;  // none: the system placed it
  int started = -1;           // CurrentProcessor() as its work began; -1 unknown
  int ended = -1;             // and as it ended
  // "performance", "efficiency" or, on a machine of three classes or more, "intermediate";
  // empty on a machine of one class.
  std::string coreClass;
  std::optional<plat::TSpeedRequest> fullSpeed;  // none when it was not asked

  bool operator==(const TWorkerProcessor&) const = default;
};

// The class of core of processor `index` as the report names it; empty on a machine of one
// class or for a processor the topology does not know.
std::string CoreClassName(const plat::TProcessorTopology& topology, int index);

// A worker's record from what it read: its class is that of the processor it was pinned to,
// else the one it ended on.
TWorkerProcessor DescribeWorker(const plat::TProcessorTopology& topology, std::optional<int> pinned,
                                int started, int ended,
                                std::optional<plat::TSpeedRequest> fullSpeed);

// {"start": 5, "end": 5, "class": "performance", "pinned": 5, "full_speed": "granted"}: an
// unknown processor is null, and so is the class on a machine of one class; full_speed only
// when it was asked for.
nlohmann::ordered_json ProcessorJson(const TWorkerProcessor& processor);
