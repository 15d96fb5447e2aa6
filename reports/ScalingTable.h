// How a workload's speed grows with its copies (--scaling): each copy count runs as a test of
// its own, and the table sets their median times side by side as work finished per second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"

// One copy count's test of one workload.
struct TScalingPoint {
  int copies = 1;
  long double medianSeconds = 0.0L;  // the median time of one worker
  // On a hybrid machine: how many workers of an iteration ran on each class of core (index 0
  // the slowest class); a mean over the iterations when the system put unpinned workers on
  // other classes from one iteration to the next. Empty otherwise, or when a worker's class
  // could not be told.
  std::vector<long double> perClass{};
};

struct TScalingRow {
  int copies = 1;
  long double medianSeconds = 0.0L;
  // Work finished per second, relative to one copy: copies / median over 1 / one copy's median.
  long double throughput = 0.0L;
  // throughput / copies: 1 when every copy runs as fast as one alone.
  long double efficiency = 0.0L;
  // Hybrid machines: throughput against the sum of what one copy does alone on each class of
  // core the workers ran on, so that efficiency cores joining in do not read as poor scaling.
  std::optional<long double> classEfficiency{};
};

// One row of one workload's table, as a scaling run's record keeps it, its JSON report writes it
// and the reader reads it back.
struct TScalingResult {
  TWorkload workload = TWorkload::wlPi;
  std::int32_t argument = 0;  // digits or n
  TScalingRow row;
};

// The rows, in the order of `points`. The reference is the point with one copy (else the
// first point, per copy). `oneCopyPerClass`: the median time of one copy alone on each class
// (index 0 the slowest), empty on a machine of one class; a class without a time gives no
// class efficiency. Points with no time give no row.
std::vector<TScalingRow> ScalingRows(const std::vector<TScalingPoint>& points,
                                     const std::vector<long double>& oneCopyPerClass = {});

// The table for the console: a heading naming the workload, a row per copy count. The column
// of class efficiency only when some row has one.
std::string ScalingTableText(const std::string& name, const std::vector<TScalingRow>& rows);
