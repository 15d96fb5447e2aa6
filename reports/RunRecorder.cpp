#include "reports/RunRecorder.h"

#include "app/Scoring.h"
#include "platform/system/ThreadCpuClock.h"

TRunRecorder::TRunRecorder(const std::optional<std::string>& spoolBeside, TWarn warn)
    : log_(spoolBeside ? std::make_unique<TIterationLog>(*spoolBeside) : nullptr),
      warn_(std::move(warn)),
      // Read once: a completion asks it of no system.
      cpuResolution_(plat::ThreadCpuClockResolution()) {}

void TRunRecorder::Expect(const TTestSettings& settings) {
  settings_ = settings;
  names_ = {WorkloadLabel(TWorkload::wlPi, kPiDigits),
            WorkloadLabel(TWorkload::wlFib, settings.fibN)};
}

void TRunRecorder::Add(const TWorkerResult& result) {
  record_.Add(result);
  if (log_) {
    log_->Add(result);
  }
  if (const auto disturbed = record_.workloads[result.workload].disturbed.Add(
          {result.iteration, names_[static_cast<std::size_t>(result.workload)], result.seconds,
           result.cpuSeconds, cpuResolution_})) {
    Warn(*disturbed);
  }
}

void TRunRecorder::End(const TTestEnd& end) {
  record_.end = end;
  for (const auto& [workload, measured] : record_.workloads) {
    if (const auto disturbed =
            measured.disturbed.Closing(WorkloadLabel(workload, measured.argument))) {
      Warn(*disturbed);
    }
  }
}

void TRunRecorder::FollowClock(TClockSampler::TSource source, bool available) {
  sampler_.emplace(std::move(source), available);
}

void TRunRecorder::ReadClock(double seconds, int iteration) {
  if (!sampler_) {
    return;
  }
  if (const auto fell = sampler_->Tick(seconds, iteration)) {
    Warn(*fell);
  }
}

void TRunRecorder::StopClock() {
  if (!sampler_) {
    return;
  }
  if (const auto fell = sampler_->Finish()) {
    Warn(*fell);
  }
  record_.clock = sampler_->Series();
}

void TRunRecorder::Warn(const TRunWarning& warning) {
  if (warn_) {
    warn_(warning);
  } else {
    record_.warnings.push_back(warning);
  }
}
