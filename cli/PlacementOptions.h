// The values of the options that spread a test over the machine (--copies, --scaling, --cpus,
// --place, --duration), each checked the way the rest of the command line is: a refused value
// gives one line naming the option, and the caller exits with status 2 before anything runs.
// The default test uses none of this: one worker per workload, unpinned, wherever the system
// puts it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/ProcessorTopology.h"

// More workers than this in one test is a typo, not a machine: Windows has at most 64 groups of
// 64 processors.
inline constexpr int kMaxCopies = 4096;

// --copies N|all: the workers of each workload an iteration runs at once.
struct TCopies {
  bool all = false;  // one worker per usable logical processor, split between the workloads
  int count = 1;     // when not all: this many of each workload

  bool operator==(const TCopies&) const = default;
};

// Every parser below returns none and sets `error` (without the program's name) when the
// text is refused.
std::optional<TCopies> ParseCopies(std::string_view text, std::string& error);

// The workers of each of `workloads` workloads, in report order: `count` of each, or for all
// the `usable` processors split between them (SplitCopies), at least one each.
std::vector<int> CopiesPerWorkload(const TCopies& copies, int usable, int workloads);

// `total` workers split between `workloads` workloads as evenly as can be, the first ones
// taking the extra, and at least one each however small `total` is: a test of both
// workloads always runs both.
std::vector<int> SplitCopies(int total, int workloads);

// The copy counts --scaling runs, each a test of its own: 1, 2, 4, ... below `all`, then `all`.
std::vector<int> ScalingCopyCounts(int all);

// --duration: "90s", "10m", "2h", "1.5h" or plain seconds "90"; more than 0 and at most 30
// days. Seconds.
inline constexpr double kMaxDurationSeconds = 30.0 * 24 * 3600;
std::optional<double> ParseDuration(std::string_view text, std::string& error);

// --cpus LIST in taskset's syntax ("0-3,8", "0-7:2"), every processor one this process may run
// on (`usable`).
std::optional<std::vector<int>> ParseCpusOption(std::string_view text,
                                                const std::vector<int>& usable, std::string& error);

// --place performance|efficiency.
enum class TPlace { performance, efficiency };
std::optional<TPlace> ParsePlace(std::string_view text, std::string& error);

// The processors of the class asked for among `candidates` (the usable ones, or those of
// --cpus): the fastest class for performance, the slowest for efficiency. Refused on a machine
// of one class, where neither word means anything, and when no candidate is of that class.
std::optional<std::vector<int>> ChooseClassProcessors(TPlace place,
                                                      const plat::TProcessorTopology& topology,
                                                      const std::vector<int>& candidates,
                                                      std::string& error);

// The processors the workers may use: those of --cpus (its text, empty: none) narrowed to the
// class of --place, where given; else every usable one. None, with the refusal in `error`, as
// ParseCpusOption and ChooseClassProcessors refuse.
std::optional<std::vector<int>> AllowedProcessors(const std::string& cpus,
                                                  std::optional<TPlace> place,
                                                  const plat::TProcessorTopology& topology,
                                                  std::string& error);

// The processor each of `workers` workers is pinned to: `processors` taken in the topology's
// spread order (fastest class first, one per core before siblings), round and round again
// when there are more workers than processors.
std::vector<int> AssignProcessors(int workers, const std::vector<int>& processors,
                                  const plat::TProcessorTopology& topology);

// The workers of a test as the options spread them: how many of each workload, and the
// processor each is pinned to by its place in an iteration's launches (the Pi workers first).
struct TWorkerPlan {
  std::vector<int> copies;      // per chosen workload, in report order
  std::vector<int> processors;  // empty: none is pinned
  bool Placed() const { return !processors.empty(); }

  bool operator==(const TWorkerPlan&) const = default;
};

// The plan for `workloads` workloads from --copies (none: one of each), --cpus (its text,
// empty: none) and --place on `topology` (its processors are the usable ones). None, with the
// refusal in `error`, for a processor that is not usable or a class the machine lacks.
std::optional<TWorkerPlan> PlanWorkers(const std::optional<TCopies>& copies,
                                       const std::string& cpus, std::optional<TPlace> place,
                                       int workloads, const plat::TProcessorTopology& topology,
                                       std::string& error);
