// The JSON report of a run, as both programs write it: the program, the reference times, the
// machine, the test's settings and everything the test measured. Numbers are plain JSON numbers,
// whatever the user's regional settings.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "app/TestRecords.h"
#include "platform/system/ProcessorTopology.h"
#include "reports/MachineFacts.h"

struct TRunRecord;

// The per-iteration records, spooled to an unnamed temporary file as the workers complete, so
// that a run of a million iterations holds no more in memory than a run of one.
class TIterationLog {
 public:
  // Opens the spool beside `reportPath`, or in the temporary folder when that is empty or "-";
  // Error() says why when it cannot.
  explicit TIterationLog(const std::string& reportPath);
  ~TIterationLog();
  TIterationLog(const TIterationLog&) = delete;
  TIterationLog& operator=(const TIterationLog&) = delete;

  void Add(const TWorkerResult& result);
  // The processors' classes, for the workers' `processor` objects.
  void SetTopology(plat::TProcessorTopology topology) { topology_ = std::move(topology); }
  // Writes every record, as the elements of a JSON array, through `write`. False when the
  // spool or `write` failed.
  bool CopyTo(const std::function<bool(std::string_view)>& write);
  const std::string& Error() const { return error_; }

 private:
  void FlushIteration();

  std::FILE* spool_ = nullptr;
  std::string pending_;  // the workers of the iteration still being completed
  int pendingIndex_ = 0;
  bool any_ = false;
  std::string error_;
  plat::TProcessorTopology topology_;
};

// Whether the Pi scores and the combined score can be set beside the reference machine's.
// Both are scored against references measured beside Fib(46): a Fibonacci worker of another n
// finishes at another time, so Pi runs beside it for a different part of its work. And each
// reference is of one worker per workload: with more at once they share the machine.
bool ScoresComparable(const TTestSettings& settings);
// Whether the Fibonacci scores can: only with one worker of each workload at a time.
bool FibScoresComparable(const TTestSettings& settings);

// Writes the whole document through `write`; false when a write or the spool failed.
// `machine`'s errors follow the record's in the document's errors.
bool WriteJsonReport(const TTestSettings& settings, const TRunRecord& record, TIterationLog& log,
                     const TMachineFacts& machine,
                     const std::function<bool(std::string_view)>& write);

// The document as text.
std::string JsonReport(const TTestSettings& settings, const TRunRecord& record, TIterationLog& log,
                       const TMachineFacts& machine);
