#include "reports/ScalingTable.h"

#include <algorithm>
#include <cstdio>

#include "reports/NumberText.h"

std::vector<TScalingRow> ScalingRows(const std::vector<TScalingPoint>& points,
                                     const std::vector<long double>& oneCopyPerClass) {
  std::vector<const TScalingPoint*> timed;
  for (const TScalingPoint& p : points) {
    if (p.copies > 0 && p.medianSeconds > 0.0L) {
      timed.push_back(&p);
    }
  }
  if (timed.empty()) {
    return {};
  }
  const auto one = std::find_if(timed.begin(), timed.end(),
                                [](const TScalingPoint* p) { return p->copies == 1; });
  const TScalingPoint& reference = **(one != timed.end() ? one : timed.begin());
  // Work per second of one copy: each worker finishes one unit of work in its median time.
  const long double referenceRate = reference.copies / reference.medianSeconds;

  std::vector<TScalingRow> rows;
  for (const TScalingPoint* p : timed) {
    TScalingRow row;
    row.copies = p->copies;
    row.medianSeconds = p->medianSeconds;
    const long double rate = p->copies / p->medianSeconds;
    row.throughput = rate / referenceRate * reference.copies;
    row.efficiency = row.throughput / p->copies;
    if (!p->perClass.empty() && p->perClass.size() <= oneCopyPerClass.size()) {
      long double ideal = 0.0L;
      bool known = true;
      for (std::size_t c = 0; c < p->perClass.size(); ++c) {
        if (p->perClass[c] > 0) {
          known = known && oneCopyPerClass[c] > 0.0L;
          ideal += known ? p->perClass[c] / oneCopyPerClass[c] : 0.0L;
        }
      }
      if (known && ideal > 0.0L) {
        row.classEfficiency = rate / ideal;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string ScalingTableText(const std::string& name, const std::vector<TScalingRow>& rows) {
  const bool classes =
      std::any_of(rows.begin(), rows.end(), [](const TScalingRow& r) { return r.classEfficiency; });
  std::string text = "Scaling of " + name + " (median time of one worker)\n";
  text += classes ? "copies    seconds  throughput  efficiency  by class\n"
                  : "copies    seconds  throughput  efficiency\n";
  for (const TScalingRow& r : rows) {
    char line[128];
    std::snprintf(line, sizeof line, "%6d %10s %11s %9s %%", r.copies,
                  FixedNumber(r.medianSeconds, 3).c_str(), FixedNumber(r.throughput, 2).c_str(),
                  FixedNumber(r.efficiency * 100.0L, 0).c_str());
    text += line;
    if (r.classEfficiency) {
      std::snprintf(line, sizeof line, " %7s %%",
                    FixedNumber(*r.classEfficiency * 100.0L, 0).c_str());
      text += line;
    }
    text += "\n";
  }
  return text;
}
