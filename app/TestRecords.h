// What a test measures, as records: the window writes them, and the console runner, the
// history and every report read them without needing the window itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Scoring.h"
#include "platform/system/ThreadPlacement.h"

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

// The Fibonacci worker's n when nobody chose another: the one its score is for.
inline constexpr std::int32_t kDefaultFibN = kScoredFibN;

// The n a Fibonacci worker runs for an n that was asked for: one below 1 runs as 1.
constexpr std::int32_t FibNAsRun(std::int32_t n) {
  return n < 1 ? 1 : n;
}

// What a test was started with, handed out once at its start: every report of the test reads
// its settings from here, never from the controls or the options they came from.
struct TTestSettings {
  std::int32_t iterations = 1;
  std::int32_t fibN = kDefaultFibN;  // as run (FibNAsRun)
  bool runPi = true;
  bool runFib = true;
  // What the program did around the test, which its reports record beside it: the iterations
  // run before it as a warm-up, left out of every figure, and whether its lines were kept
  // back. The window does neither; the console runner fills them in from its options.
  std::int32_t warmup = 0;
  bool quiet = false;
  // The workers of each workload an iteration runs at once; the window always runs one.
  std::int32_t piCopies = 1;
  std::int32_t fibCopies = 1;

  // The workloads the test runs, in report order.
  std::vector<TWorkload> Workloads() const {
    std::vector<TWorkload> chosen;
    for (const TWorkload workload : kWorkloads) {
      if (workload == TWorkload::wlPi ? runPi : runFib) {
        chosen.push_back(workload);
      }
    }
    return chosen;
  }

  bool operator==(const TTestSettings&) const = default;
};

// Where a worker ran, as it read it itself: the processor it was pinned to (none: the system
// placed it), those it started and ended on (-1: the system cannot tell), and whether full
// speed was granted when it was asked for.
struct TWorkerSiteRecord {
  std::optional<int> pinned;
  int started = -1;
  int ended = -1;
  std::optional<plat::TSpeedRequest> fullSpeed;

  bool operator==(const TWorkerSiteRecord&) const = default;
};

// What one worker's completion measured, as its result line shows it. The exports write it as
// it is, one row per completion.
struct TWorkerResult {
  int iteration;  // of the test, from 1; the form counts them as it launches them
  TWorkload workload;
  std::int32_t argument;  // digits for Pi, n for Fibonacci
  long double seconds;
  // The processor time the worker's thread spent on its work; none when the worker cannot
  // tell (a scripted worker, or a system without a thread clock).
  std::optional<long double> cpuSeconds;
  std::optional<double> score;  // none for an unscored Fibonacci argument
  // Which of its iteration's workers of this workload it was, from 1, in launch order.
  int copy = 1;
  // Where it ran; none in the default test, whose reports do not say.
  std::optional<TWorkerSiteRecord> site = std::nullopt;
  // What it computed, handed out only when the test keeps results for a check (--verify):
  // the default test throws them away.
  std::optional<std::int32_t> fibValue = std::nullopt;
  std::optional<std::string> piDigits = std::nullopt;
};

// How a test ended: completely, with the total (and, with both workloads, the combined score
// and mean iteration), or cut short by a launch that failed.
struct TTestEnd {
  bool complete;
  long double totalSeconds;
  std::optional<double> combinedScore;
  std::optional<long double> meanSeconds;
};
