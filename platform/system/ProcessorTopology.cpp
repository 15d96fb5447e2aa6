#include "platform/system/ProcessorTopology.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace plat {

const TLogicalProcessor* TProcessorTopology::Find(int index) const {
  for (const TLogicalProcessor& p : processors) {
    if (p.index == index) {
      return &p;
    }
  }
  return nullptr;
}

std::vector<int> TProcessorTopology::Indexes() const {
  std::vector<int> indexes;
  for (const TLogicalProcessor& p : processors) {
    indexes.push_back(p.index);
  }
  return indexes;
}

std::vector<int> TProcessorTopology::OfClass(int coreClass) const {
  std::vector<int> indexes;
  for (const TLogicalProcessor& p : processors) {
    if (p.coreClass == coreClass) {
      indexes.push_back(p.index);
    }
  }
  return indexes;
}

std::vector<int> TProcessorTopology::ClassCounts(const std::vector<int>& indexes) const {
  std::vector<int> counts(static_cast<std::size_t>(std::max(classes, 1)), 0);
  for (const int index : indexes) {
    if (const TLogicalProcessor* p = Find(index)) {
      ++counts[static_cast<std::size_t>(p->coreClass)];
    }
  }
  return counts;
}

std::vector<int> TProcessorTopology::SpreadOrder() const {
  // Each processor's place among its core's usable siblings: 0 for the first of each core.
  std::map<int, int> siblingsSeen;
  std::vector<std::tuple<int, int, int>> keyed;  // (-class, sibling place, index)
  std::vector<TLogicalProcessor> byIndex = processors;
  std::sort(
      byIndex.begin(), byIndex.end(),
      [](const TLogicalProcessor& a, const TLogicalProcessor& b) { return a.index < b.index; });
  for (const TLogicalProcessor& p : byIndex) {
    keyed.emplace_back(-p.coreClass, siblingsSeen[p.core]++, p.index);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> order;
  for (const auto& [negatedClass, place, index] : keyed) {
    order.push_back(index);
  }
  return order;
}

std::vector<int> RankOf(const std::vector<long long>& values) {
  std::vector<long long> distinct = values;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<int> ranks;
  for (const long long v : values) {
    ranks.push_back(
        static_cast<int>(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin()));
  }
  return ranks;
}

std::optional<int> FlatProcessorIndex(const std::vector<int>& groupSizes, int group, int number) {
  if (group < 0 || static_cast<std::size_t>(group) >= groupSizes.size() || number < 0 ||
      number >= groupSizes[static_cast<std::size_t>(group)]) {
    return std::nullopt;
  }
  int index = number;
  for (int g = 0; g < group; ++g) {
    index += groupSizes[static_cast<std::size_t>(g)];
  }
  return index;
}

std::optional<std::pair<int, int>> GroupAndNumber(const std::vector<int>& groupSizes, int index) {
  if (index < 0) {
    return std::nullopt;
  }
  for (std::size_t g = 0; g < groupSizes.size(); ++g) {
    if (index < groupSizes[g]) {
      return std::make_pair(static_cast<int>(g), index);
    }
    index -= groupSizes[g];
  }
  return std::nullopt;
}

TProcessorTopology TopologyFromRecords(const std::vector<TSystemProcessorRecord>& records) {
  // Each group's size as the records show it: the highest number in it, plus one.
  std::vector<int> groupSizes;
  for (const TSystemProcessorRecord& r : records) {
    if (r.group >= 0 && r.number >= 0) {
      if (groupSizes.size() <= static_cast<std::size_t>(r.group)) {
        groupSizes.resize(static_cast<std::size_t>(r.group) + 1, 0);
      }
      groupSizes[static_cast<std::size_t>(r.group)] =
          std::max(groupSizes[static_cast<std::size_t>(r.group)], r.number + 1);
    }
  }
  TProcessorTopology topology;
  std::vector<long long> classes;
  // The system numbers cores within a group: a core is a group and its core index, and
  // stands as the lowest index of its processors.
  std::map<std::pair<int, int>, int> coreIndexes;
  for (const TSystemProcessorRecord& r : records) {
    if (const std::optional<int> index = FlatProcessorIndex(groupSizes, r.group, r.number)) {
      const auto place = coreIndexes.try_emplace({r.group, r.core}, *index).first;
      place->second = std::min(place->second, *index);
    }
  }
  for (const TSystemProcessorRecord& r : records) {
    const std::optional<int> index = FlatProcessorIndex(groupSizes, r.group, r.number);
    if (index && r.usable) {
      topology.processors.push_back({*index, r.group, r.number, coreIndexes[{r.group, r.core}], 0});
      classes.push_back(r.efficiencyClass);
    }
  }
  const std::vector<int> ranks = RankOf(classes);
  for (std::size_t i = 0; i < topology.processors.size(); ++i) {
    topology.processors[i].coreClass = ranks[i];
  }
  std::sort(
      topology.processors.begin(), topology.processors.end(),
      [](const TLogicalProcessor& a, const TLogicalProcessor& b) { return a.index < b.index; });
  topology.classes = ranks.empty() ? 1 : *std::max_element(ranks.begin(), ranks.end()) + 1;
  if (topology.Hybrid()) {
    topology.classSource = "efficiency class";
  }
  return topology;
}

}  // namespace plat
