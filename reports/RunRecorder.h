// One test's records as they are made, the same for both programs: the settings the form
// started it with, each completion into the statistics, the times per iteration and the
// disturbance tally, the processors' clock while it runs, and its end. The console runner and
// the window's history each pass on what the form tells them; neither packs a result its own
// way.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/TestRecords.h"
#include "reports/ClockSampler.h"
#include "reports/JsonReport.h"
#include "reports/RunRecord.h"

class TRunRecorder {
 public:
  // Where a warning goes; it records the warning in Record() (and may show it).
  using TWarn = std::function<void(const TRunWarning&)>;

  // `spoolBeside`: keep the times per iteration in a spool beside this report's path (empty or
  // "-": in the temporary folder); none: they are not kept. `warn`: by default a warning is
  // recorded and nothing more.
  explicit TRunRecorder(const std::optional<std::string>& spoolBeside, TWarn warn = {});
  TRunRecorder(const TRunRecorder&) = delete;
  TRunRecorder& operator=(const TRunRecorder&) = delete;

  // The test's settings before it starts, as its program expects them (a report of a test
  // that could not start shows these).
  void Expect(const TTestSettings& settings);
  // The test started with `settings`, as the form handed them out.
  void Start(const TTestSettings& settings) { Expect(settings); }
  // One worker's completion, after the form wrote its line. Its workers may still be timing:
  // nothing here formats a text or reads the time.
  void Add(const TWorkerResult& result);

  // The processors' clock is followed from `source`; `available`: whether it has anything to
  // read (when not, it is never read).
  void FollowClock(TClockSampler::TSource source, bool available);
  // On the main thread while the workers run: the test's time and the iteration running.
  void ReadClock(double seconds, int iteration);
  // The clock is no longer followed; its readings go into the record.
  void StopClock();

  // The test's end, complete or cut short: each workload's disturbed workers are told of here,
  // once, for both programs.
  void End(const TTestEnd& end);

  const TTestSettings& Settings() const { return settings_; }
  TRunRecord& Record() { return record_; }
  const TRunRecord& Record() const { return record_; }
  // The times per iteration; none when they are not kept.
  TIterationLog* Log() { return log_.get(); }

 private:
  void Warn(const TRunWarning& warning);

  TTestSettings settings_;
  TRunRecord record_;
  std::unique_ptr<TIterationLog> log_;
  TWarn warn_;
  std::optional<TClockSampler> sampler_;
  // By workload, formatted when the test starts rather than in a worker's time.
  std::array<std::string, kWorkloads.size()> names_;
  long double cpuResolution_ = 0.0L;
};
