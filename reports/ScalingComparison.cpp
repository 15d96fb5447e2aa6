#include "reports/ScalingComparison.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "reports/NumberText.h"
#include "reports/TerminalText.h"

namespace {

using TWorkloadKey = std::pair<TWorkload, std::int32_t>;

// The workloads of the rows, in order of first appearance.
void AddWorkloads(const std::vector<TScalingResult>& rows, std::vector<TWorkloadKey>& keys) {
  for (const TScalingResult& r : rows) {
    const TWorkloadKey key{r.workload, r.argument};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
    }
  }
}

const TScalingRow* Find(const std::vector<TScalingResult>& rows, const TWorkloadKey& key,
                        int copies) {
  for (const TScalingResult& r : rows) {
    if (r.workload == key.first && r.argument == key.second && r.row.copies == copies) {
      return &r.row;
    }
  }
  return nullptr;
}

std::set<int> Copies(const std::vector<TScalingResult>& rows, const TWorkloadKey& key) {
  std::set<int> copies;
  for (const TScalingResult& r : rows) {
    if (r.workload == key.first && r.argument == key.second) {
      copies.insert(r.row.copies);
    }
  }
  return copies;
}

std::string CopiesText(int copies) {
  return std::to_string(copies) + (copies == 1 ? " copy" : " copies");
}

// "1.05 × slower", "1.05 × faster" or "the same speed": the ratio of two median times.
std::string MedianRatio(long double before, long double now, bool blocks) {
  const std::string times = blocks ? "\u00d7" : "x";
  const std::string slower = FixedNumber(now / before, 2);
  const std::string faster = FixedNumber(before / now, 2);
  if (now > before && slower != "1.00") {
    return slower + " " + times + " slower";
  }
  if (now < before && faster != "1.00") {
    return faster + " " + times + " faster";
  }
  return "the same speed";
}

// "2 copies: not in reports 1 and 3".
std::string Missing(int copies, const std::vector<std::size_t>& without) {
  std::string names;
  for (std::size_t k = 0; k < without.size(); ++k) {
    names += k == 0 ? "" : k + 1 == without.size() ? " and " : ", ";
    names += std::to_string(without[k]);
  }
  return "  " + CopiesText(copies) + ": not in report" + (without.size() == 1 ? " " : "s ") + names;
}

}  // namespace

std::vector<std::string> ScalingBaselineLines(const TLoadedReport& baseline,
                                              const std::vector<TScalingResult>& run, bool blocks) {
  std::vector<TWorkloadKey> keys;
  AddWorkloads(run, keys);
  AddWorkloads(baseline.scaling, keys);
  if (keys.empty()) {
    return {};
  }
  std::vector<std::string> lines = {"Compared with the baseline '" + ShownText(baseline.path) +
                                    "', copy count by copy count (median time of one worker):"};
  for (const TWorkloadKey& key : keys) {
    lines.push_back(WorkloadLabel(key.first, key.second) + ":");
    lines.push_back("copies  baseline [s]  this run [s]  thr. before  thr. now  ratio");
    std::set<int> copies = Copies(run, key);
    const std::set<int> before = Copies(baseline.scaling, key);
    copies.insert(before.begin(), before.end());
    for (const int c : copies) {
      const TScalingRow* was = Find(baseline.scaling, key, c);
      const TScalingRow* now = Find(run, key, c);
      auto seconds = [](const TScalingRow* row) {
        return row != nullptr ? FixedNumber(row->medianSeconds, 3) : std::string("-");
      };
      auto throughput = [](const TScalingRow* row) {
        return row != nullptr ? FixedNumber(row->throughput, 2) : std::string("-");
      };
      const std::string verdict = was == nullptr ? "only in this run"
                                  : now == nullptr
                                      ? "only in the baseline"
                                      : MedianRatio(was->medianSeconds, now->medianSeconds, blocks);
      char line[160];
      std::snprintf(line, sizeof line, "%6d  %12s  %12s  %11s  %8s  %s", c, seconds(was).c_str(),
                    seconds(now).c_str(), throughput(was).c_str(), throughput(now).c_str(),
                    verdict.c_str());
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> ScalingSideBySideLines(const std::vector<TLoadedReport>& reports) {
  std::vector<std::size_t> scaled;  // indices of the reports that are scaling runs
  std::vector<TWorkloadKey> keys;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (!reports[i].scaling.empty()) {
      scaled.push_back(i);
      AddWorkloads(reports[i].scaling, keys);
    }
  }
  std::vector<std::string> lines;
  for (const TWorkloadKey& key : keys) {
    lines.push_back("Scaling of " + WorkloadLabel(key.first, key.second) +
                    ": median time of one worker and throughput, by copies");
    std::string header = "copies";
    for (const std::size_t i : scaled) {
      char cell[48];
      std::snprintf(cell, sizeof cell, "  %18s", (std::to_string(i + 1) + ". s / thr.").c_str());
      header += cell;
    }
    lines.push_back(header);
    std::set<int> copies;
    for (const std::size_t i : scaled) {
      const std::set<int> own = Copies(reports[i].scaling, key);
      copies.insert(own.begin(), own.end());
    }
    std::vector<std::string> missing;
    for (const int c : copies) {
      char cell[64];
      std::snprintf(cell, sizeof cell, "%6d", c);
      std::string line = cell;
      std::vector<std::size_t> without;
      for (const std::size_t i : scaled) {
        const TScalingRow* row = Find(reports[i].scaling, key, c);
        if (row == nullptr) {
          without.push_back(i + 1);
          std::snprintf(cell, sizeof cell, "  %18s", "-");
        } else {
          std::snprintf(cell, sizeof cell, "  %9s s %6s",
                        FixedNumber(row->medianSeconds, 3).c_str(),
                        FixedNumber(row->throughput, 2).c_str());
        }
        line += cell;
      }
      lines.push_back(line);
      if (!without.empty()) {
        missing.push_back(Missing(c, without));
      }
    }
    lines.insert(lines.end(), missing.begin(), missing.end());
  }
  return lines;
}

TScalingColumns ScalingExportColumns(const std::vector<TLoadedReport>& reports) {
  std::vector<TWorkloadKey> keys;
  for (const TLoadedReport& report : reports) {
    AddWorkloads(report.scaling, keys);
  }
  TScalingColumns columns;
  columns.plainRows.resize(reports.size());
  columns.shownRows.resize(reports.size());
  for (const TWorkloadKey& key : keys) {
    std::set<int> copies;
    for (const TLoadedReport& report : reports) {
      const std::set<int> own = Copies(report.scaling, key);
      copies.insert(own.begin(), own.end());
    }
    for (const int c : copies) {
      const std::string name = WorkloadLabel(key.first, key.second) + " x" + std::to_string(c);
      columns.header.push_back(name + " median [s]");
      columns.header.push_back(name + " throughput");
      for (std::size_t r = 0; r < reports.size(); ++r) {
        const TScalingRow* row = Find(reports[r].scaling, key, c);
        columns.plainRows[r].push_back(row != nullptr ? PlainNumber(row->medianSeconds) : "");
        columns.plainRows[r].push_back(row != nullptr ? PlainNumber(row->throughput) : "");
        columns.shownRows[r].push_back(row != nullptr ? FixedNumber(row->medianSeconds, 3) : "-");
        columns.shownRows[r].push_back(row != nullptr ? FixedNumber(row->throughput, 2) : "-");
      }
    }
  }
  return columns;
}
