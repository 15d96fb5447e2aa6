#include "cli/ScalingSweep.h"

#include <algorithm>
#include <utility>

std::optional<TScalingTests> PlanScalingTests(const std::string& cpus, std::optional<TPlace> place,
                                              int workloads,
                                              const plat::TProcessorTopology& topology,
                                              std::string& error) {
  const std::optional<std::vector<int>> allowedOrNone =
      AllowedProcessors(cpus, place, topology, error);
  if (!allowedOrNone) {
    return std::nullopt;
  }
  const std::vector<int>& allowed = *allowedOrNone;

  TScalingTests tests;
  tests.counts = ScalingCopyCounts(static_cast<int>(allowed.size()));
  const std::vector<int> perClass = topology.ClassCounts(allowed);
  if (std::count_if(perClass.begin(), perClass.end(), [](int n) { return n > 0; }) > 1) {
    for (int c = static_cast<int>(perClass.size()) - 1; c >= 0; --c) {
      std::vector<int> ofClass;
      for (const int p : allowed) {
        const plat::TLogicalProcessor* processor = topology.Find(p);
        if (processor != nullptr && processor->coreClass == c) {
          ofClass.push_back(p);
        }
      }
      if (!ofClass.empty()) {
        // One of each workload, on cores of their own where the class has them: what one
        // copy does alone on that class, as the 1-copy test runs them side by side.
        tests.classes.push_back(c);
        tests.plans.push_back({std::vector<int>(static_cast<std::size_t>(workloads), 1),
                               AssignProcessors(workloads, ofClass, topology)});
      }
    }
  }
  for (const int count : tests.counts) {
    std::optional<TWorkerPlan> counted =
        PlanWorkers(TCopies{false, count}, cpus, place, workloads, topology, error);
    if (!counted) {
      return std::nullopt;
    }
    tests.plans.push_back(std::move(*counted));
  }
  return tests;
}

TScalingSweep::TScalingSweep(std::vector<int> counts, std::vector<int> timedClasses,
                             plat::TProcessorTopology topology)
    : counts_(std::move(counts)),
      timedClasses_(std::move(timedClasses)),
      topology_(std::move(topology)) {
  if (counts_.empty()) {
    counts_.push_back(1);
  }
}

std::optional<int> TScalingSweep::TimedClass() const {
  if (index_ < timedClasses_.size()) {
    return timedClasses_[index_];
  }
  return std::nullopt;
}

int TScalingSweep::Copies() const {
  return index_ < timedClasses_.size() ? 1 : counts_[index_ - timedClasses_.size()];
}

std::optional<int> TScalingSweep::ClassOf(const TWorkerResult& result) const {
  if (!result.site) {
    return std::nullopt;
  }
  // Pinned, it ran where it was pinned; else the processor it ended on stands for it, as the
  // report's class says.
  const int processor = result.site->pinned ? *result.site->pinned : result.site->ended;
  const plat::TLogicalProcessor* known = topology_.Find(processor);
  if (known == nullptr) {
    return std::nullopt;
  }
  return known->coreClass;
}

TWorkerResult TScalingSweep::Add(const TWorkerResult& result) {
  TWorkloadTimes& times = times_[result.workload];
  times.argument = result.argument;
  times.byCount.resize(counts_.size());
  if (const std::optional<int> timed = TimedClass()) {
    // A worker the system put on another class (its pin failed) did not time this one.
    if (ClassOf(result) == timed) {
      times.aloneByClass[*timed].Add(result.seconds);
    }
  } else {
    TCountTimes& count = times.byCount[index_ - timedClasses_.size()];
    count.seconds.Add(result.seconds);
    if (!timedClasses_.empty()) {
      if (const std::optional<int> coreClass = ClassOf(result)) {
        std::vector<int>& tally = count.classesByIteration[result.iteration];
        tally.resize(static_cast<std::size_t>(std::max(topology_.classes, 1)));
        ++tally[static_cast<std::size_t>(*coreClass)];
      } else {
        count.classUnknown = true;
      }
    }
  }
  lastIteration_ = std::max(lastIteration_, result.iteration);
  TWorkerResult recorded = result;
  recorded.iteration += iterationsBefore_;
  return recorded;
}

bool TScalingSweep::Advance() {
  iterationsBefore_ += lastIteration_;
  lastIteration_ = 0;
  if (index_ + 1 >= timedClasses_.size() + counts_.size()) {
    return false;
  }
  ++index_;
  return true;
}

std::vector<long double> TScalingSweep::PerClass(const TCountTimes& times) const {
  // One worker of unknown class would make the sum of what each class does alone a guess:
  // such a count has no efficiency by class rather than a wrong one.
  if (timedClasses_.empty() || times.classUnknown || times.classesByIteration.empty()) {
    return {};
  }
  std::vector<long double> mean(static_cast<std::size_t>(std::max(topology_.classes, 1)), 0.0L);
  for (const auto& [iteration, tally] : times.classesByIteration) {
    for (std::size_t c = 0; c < tally.size(); ++c) {
      mean[c] += tally[c];
    }
  }
  for (long double& workers : mean) {
    workers /= static_cast<long double>(times.classesByIteration.size());
  }
  return mean;
}

std::vector<TScalingResult> TScalingSweep::Results() const {
  std::vector<TScalingResult> results;
  for (const auto& [workload, times] : times_) {
    std::vector<TScalingPoint> points;
    for (std::size_t c = 0; c < times.byCount.size(); ++c) {
      if (times.byCount[c].seconds.Count() > 0) {
        points.push_back(
            {counts_[c], times.byCount[c].seconds.Summary().median, PerClass(times.byCount[c])});
      }
    }
    // A class without a time of one copy alone stays 0: no efficiency by class where its
    // workers ran.
    std::vector<long double> oneCopyPerClass;
    if (!timedClasses_.empty()) {
      oneCopyPerClass.resize(static_cast<std::size_t>(std::max(topology_.classes, 1)), 0.0L);
      for (const auto& [coreClass, alone] : times.aloneByClass) {
        oneCopyPerClass[static_cast<std::size_t>(coreClass)] = alone.Summary().median;
      }
    }
    for (const TScalingRow& row : ScalingRows(points, oneCopyPerClass)) {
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
