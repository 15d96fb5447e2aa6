// What a test measures, as records: the window writes them, and the console runner, the
// history and every report read them without needing the window itself.
#pragma once

#include <cstdint>
#include <optional>

enum class TWorkload : std::uint8_t { wlPi, wlFib };

// What one worker's completion measured, as its result line shows it.
struct TWorkerResult {
  TWorkload workload;
  std::int32_t argument;  // digits for Pi, n for Fibonacci
  long double seconds;
  std::optional<double> score;  // none for an unscored Fibonacci argument
  // The processor time the worker's thread spent on its work; none when the worker cannot
  // tell (a scripted worker, or a system without a thread clock).
  std::optional<long double> cpuSeconds;
};

// How a test ended: completely, with the total (and, with both workloads, the combined score
// and mean iteration), or cut short by a launch that failed.
struct TTestEnd {
  bool complete;
  long double totalSeconds;
  std::optional<double> combinedScore;
  std::optional<long double> meanSeconds;
};
