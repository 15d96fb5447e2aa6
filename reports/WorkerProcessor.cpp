#include "reports/WorkerProcessor.h"

std::string CoreClassName(const plat::TProcessorTopology& topology, int index) {
  const plat::TLogicalProcessor* processor = topology.Find(index);
  if (!topology.Hybrid() || processor == nullptr) {
    return "";
  }
  if (processor->coreClass == topology.classes - 1) {
    return "performance";
  }
  return processor->coreClass == 0 ? "efficiency" : "intermediate";
}

TWorkerProcessor DescribeWorker(const plat::TProcessorTopology& topology, std::optional<int> pinned,
                                int started, int ended,
                                std::optional<plat::TSpeedRequest> fullSpeed) {
  return {pinned, started, ended, CoreClassName(topology, pinned.value_or(ended)), fullSpeed};
}

nlohmann::ordered_json ProcessorJson(const TWorkerProcessor& processor) {
  const auto known = [](int index) {
    return index >= 0 ? nlohmann::ordered_json(index) : nlohmann::ordered_json(nullptr);
  };
  nlohmann::ordered_json json = {
      {"start", known(processor.started)},
      {"end", known(processor.ended)},
      {"class", processor.coreClass.empty() ? nlohmann::ordered_json(nullptr)
                                            : nlohmann::ordered_json(processor.coreClass)},
      {"pinned", processor.pinned ? nlohmann::ordered_json(*processor.pinned) : nullptr}};
  if (processor.fullSpeed) {
    json["full_speed"] = plat::SpeedRequestName(*processor.fullSpeed);
  }
  return json;
}
