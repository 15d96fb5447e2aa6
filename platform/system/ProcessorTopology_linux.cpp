#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/system/CpuList.h"
#include "platform/system/ProcessorTopology.h"

namespace plat {

namespace {

// A whole small file; none when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    return std::nullopt;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    return std::nullopt;
  }
  return text;
}

// A cpulist file's processors; none when it is missing, empty or not a list.
std::optional<std::vector<int>> ReadCpuList(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text) {
    return std::nullopt;
  }
  TCpuList list = ParseCpuList(*text);
  if (!list.error.empty() || list.processors.empty()) {
    return std::nullopt;
  }
  return std::move(list.processors);
}

std::optional<long long> ReadNumber(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text) {
    return std::nullopt;
  }
  try {
    std::size_t used = 0;
    const long long value = std::stoll(*text, &used);
    return text->find_first_not_of(" \n", used) == std::string::npos
               ? std::optional<long long>(value)
               : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Classes from the hybrid Intel processor's two PMU devices: each lists its processors.
bool ClassesFromCoreTypes(const std::filesystem::path& base, TProcessorTopology& topology) {
  const auto performance = ReadCpuList(base / "sys/devices/cpu_core/cpus");
  const auto efficiency = ReadCpuList(base / "sys/devices/cpu_atom/cpus");
  if (!performance || !efficiency) {
    return false;
  }
  std::vector<long long> values;
  for (TLogicalProcessor& p : topology.processors) {
    values.push_back(std::binary_search(performance->begin(), performance->end(), p.index) ? 1 : 0);
  }
  const std::vector<int> ranks = RankOf(values);
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    topology.processors[i].coreClass = ranks[i];
  }
  topology.classes = ranks.empty() ? 1 : *std::max_element(ranks.begin(), ranks.end()) + 1;
  topology.classSource = "cpu_core/cpu_atom";
  return true;
}

// Classes from the scheduler's capacity of each processor (1024 for the fastest): used only
// when every usable processor has one, since one without it cannot be placed.
void ClassesFromCapacity(const std::filesystem::path& base, TProcessorTopology& topology) {
  std::vector<long long> capacities;
  for (const TLogicalProcessor& p : topology.processors) {
    const auto capacity = ReadNumber(base / "sys/devices/system/cpu" /
                                     ("cpu" + std::to_string(p.index)) / "cpu_capacity");
    if (!capacity) {
      return;
    }
    capacities.push_back(*capacity);
  }
  const std::vector<int> ranks = RankOf(capacities);
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    topology.processors[i].coreClass = ranks[i];
  }
  topology.classes = ranks.empty() ? 1 : *std::max_element(ranks.begin(), ranks.end()) + 1;
  topology.classSource = "cpu_capacity";
}

}  // namespace

std::vector<int> UsableProcessors() {
  // The kernel may count more processors than a cpu_set_t holds (1,024): grow the set until
  // the mask fits, as EINVAL says it did not.
  for (int count = CPU_SETSIZE; count <= 4 * (kMaxProcessorNumber + 1); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) {
      return {};
    }
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      std::vector<int> usable;
      for (int p = 0; p < count && p <= kMaxProcessorNumber; ++p) {
        if (CPU_ISSET_S(p, size, set)) {
          usable.push_back(p);
        }
      }
      CPU_FREE(set);
      return usable;
    }
    const int error = errno;
    CPU_FREE(set);
    if (error != EINVAL) {
      return {};
    }
  }
  return {};
}

TProcessorTopology ReadProcessorTopology() {
  return ReadProcessorTopology("", UsableProcessors());
}

TProcessorTopology ReadProcessorTopology(const std::string& root, const std::vector<int>& usable) {
  const std::filesystem::path base(root.empty() ? "/" : root);
  TProcessorTopology topology;
  for (const int index : std::set<int>(usable.begin(), usable.end())) {
    TLogicalProcessor p{index, 0, index, index, 0};
    const auto siblings =
        ReadCpuList(base / "sys/devices/system/cpu" / ("cpu" + std::to_string(index)) /
                    "topology/thread_siblings_list");
    if (siblings) {
      p.core = std::min(index, siblings->front());
    }
    topology.processors.push_back(p);
  }
  if (!ClassesFromCoreTypes(base, topology)) {
    ClassesFromCapacity(base, topology);
  }
  if (!topology.Hybrid()) {
    topology.classSource.clear();
  }
  return topology;
}

}  // namespace plat
