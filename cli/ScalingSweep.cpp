#include "cli/ScalingSweep.h"

#include <algorithm>
#include <utility>

TScalingSweep::TScalingSweep(std::vector<int> counts) : counts_(std::move(counts)) {
  if (counts_.empty()) {
    counts_.push_back(1);
  }
}

TWorkerResult TScalingSweep::Add(const TWorkerResult& result) {
  TWorkloadTimes& times = times_[result.workload];
  times.argument = result.argument;
  times.byCount.resize(counts_.size());
  times.byCount[index_].Add(result.seconds);
  lastIteration_ = std::max(lastIteration_, result.iteration);
  TWorkerResult recorded = result;
  recorded.iteration += iterationsBefore_;
  return recorded;
}

bool TScalingSweep::Advance() {
  iterationsBefore_ += lastIteration_;
  lastIteration_ = 0;
  if (index_ + 1 >= counts_.size()) {
    return false;
  }
  ++index_;
  return true;
}

std::vector<TScalingResult> TScalingSweep::Results() const {
  std::vector<TScalingResult> results;
  for (const auto& [workload, times] : times_) {
    std::vector<TScalingPoint> points;
    for (std::size_t c = 0; c < times.byCount.size(); ++c) {
      if (times.byCount[c].Count() > 0) {
        points.push_back({counts_[c], times.byCount[c].Summary().median});
      }
    }
    for (const TScalingRow& row : ScalingRows(points)) {
      results.push_back({workload, times.argument, row});
    }
  }
  return results;
}

std::vector<std::string> TScalingSweep::Tables() const {
  std::vector<std::string> tables;
  const std::vector<TScalingResult> results = Results();
  for (std::size_t first = 0; first < results.size();) {
    std::size_t end = first;
    std::vector<TScalingRow> rows;
    while (end < results.size() && results[end].workload == results[first].workload) {
      rows.push_back(results[end++].row);
    }
    tables.push_back(
        ScalingTableText(WorkloadLabel(results[first].workload, results[first].argument), rows));
    first = end;
  }
  return tables;
}
