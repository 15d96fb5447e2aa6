// What a test measures, as records: the window writes them, and the console runner, the
// history and every report read them without needing the window itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TWorkload : std::uint8_t { wlPi, wlFib };

// Every workload, in the order the window runs them and the reports list them.
inline constexpr std::array<TWorkload, 2> kWorkloads = {TWorkload::wlPi, TWorkload::wlFib};

// The workload's name in reports, exports and on the command line: "pi" or "fib".
constexpr const char* WorkloadKey(TWorkload workload) {
  return workload == TWorkload::wlPi ? "pi" : "fib";
}

// The workload run with its argument, as people read it: "Pi(15000)", "Fib(46)".
inline std::string WorkloadLabel(TWorkload workload, std::int32_t argument) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of a literal plus a
  // temporary string.
  std::string label = workload == TWorkload::wlPi ? "Pi(" : "Fib(";
  label += std::to_string(argument);
  label += ')';
  return label;
}

// The workload a key names; none for any other text.
inline std::optional<TWorkload> WorkloadFromKey(std::string_view key) {
  for (const TWorkload workload : kWorkloads) {
    if (key == WorkloadKey(workload)) {
      return workload;
    }
  }
  return std::nullopt;
}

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
