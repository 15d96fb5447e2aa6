#include "cli/PlacementOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/system/CpuList.h"
#include "platform/system/SysUtils.h"

namespace {

using plat::Quoted;

// A whole decimal number without sign; none for anything else.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<TCopies> ParseCopies(std::string_view text, std::string& error) {
  if (text == "all") {
    return TCopies{true, 0};
  }
  const std::optional<int> count = WholeNumber(text);
  if (!count || *count < 1 || *count > kMaxCopies) {
    error = "invalid copy count " + Quoted(text) + " for option '--copies' (a number from 1 to " +
            std::to_string(kMaxCopies) + ", or 'all')";
    return std::nullopt;
  }
  return TCopies{false, *count};
}

std::vector<int> CopiesPerWorkload(const TCopies& copies, int usable, int workloads) {
  if (copies.all) {
    return SplitCopies(std::max(usable, 1), workloads);
  }
  return std::vector<int>(static_cast<std::size_t>(std::max(workloads, 0)), copies.count);
}

std::vector<int> SplitCopies(int total, int workloads) {
  if (workloads < 1) {
    return {};
  }
  total = std::max(total, workloads);
  std::vector<int> split(static_cast<std::size_t>(workloads), total / workloads);
  for (int i = 0; i < total % workloads; ++i) {
    ++split[static_cast<std::size_t>(i)];
  }
  return split;
}

std::vector<int> ScalingCopyCounts(int all) {
  std::vector<int> counts;
  for (int n = 1; n < all; n *= 2) {
    counts.push_back(n);
  }
  counts.push_back(std::max(all, 1));
  return counts;
}

std::optional<double> ParseDuration(std::string_view text, std::string& error) {
  double scale = 1.0;
  std::string_view number = text;
  if (!number.empty()) {
    switch (number.back()) {
      case 's':
        number.remove_suffix(1);
        break;
      case 'm':
        scale = 60.0;
        number.remove_suffix(1);
        break;
      case 'h':
        scale = 3600.0;
        number.remove_suffix(1);
        break;
      case 'd':
        scale = 24.0 * 3600.0;
        number.remove_suffix(1);
        break;
      default:
        break;
    }
  }
  double value = 0.0;
  const char* end = number.data() + number.size();
  const auto [stop, failure] = std::from_chars(number.data(), end, value);
  // from_chars takes no '+', no blanks and no hexadecimal: only what a person writes.
  const bool read = !number.empty() && number.front() != '-' && failure == std::errc() &&
                    stop == end && std::isfinite(value);
  if (!read) {
    error = "invalid duration " + Quoted(text) +
            " for option '--duration' (a number of seconds, or with s, m, h or d: 90s, 10m, "
            "2h)";
    return std::nullopt;
  }
  const double seconds = value * scale;
  if (!(seconds > 0.0) || seconds > kMaxDurationSeconds) {
    error = "option '--duration': " + Quoted(text) +
            (seconds > 0.0 ? " is longer than 30 days" : " is no time at all");
    return std::nullopt;
  }
  return seconds;
}

std::optional<std::vector<int>> ParseCpusOption(std::string_view text,
                                                const std::vector<int>& usable,
                                                std::string& error) {
  plat::TCpuList list = plat::ParseCpuList(text);
  if (!list.error.empty()) {
    error = "invalid processor list " + Quoted(text) + " for option '--cpus': " + list.error;
    return std::nullopt;
  }
  if (list.processors.empty()) {
    error = "option '--cpus' requires at least one processor, as in '0-3,8'";
    return std::nullopt;
  }
  for (const int p : list.processors) {
    if (std::find(usable.begin(), usable.end(), p) == usable.end()) {
      error = "option '--cpus': processor " + std::to_string(p) +
              " is not one this program may run on (" +
              (usable.empty() ? std::string("the system does not say which")
                              : "it may use " + plat::CpuListText(usable)) +
              ")";
      return std::nullopt;
    }
  }
  return std::move(list.processors);
}

std::optional<TPlace> ParsePlace(std::string_view text, std::string& error) {
  if (text == "performance") {
    return TPlace::performance;
  }
  if (text == "efficiency") {
    return TPlace::efficiency;
  }
  error = "invalid argument " + Quoted(text) +
          " for option '--place'\nValid arguments are:\n  - 'performance'\n  - 'efficiency'";
  return std::nullopt;
}

std::optional<std::vector<int>> ChooseClassProcessors(TPlace place,
                                                      const plat::TProcessorTopology& topology,
                                                      const std::vector<int>& candidates,
                                                      std::string& error) {
  const std::string word = place == TPlace::performance ? "performance" : "efficiency";
  if (!topology.Hybrid()) {
    error = "option '--place " + word + "': this machine has one class of processor";
    return std::nullopt;
  }
  const int wanted = place == TPlace::performance ? topology.classes - 1 : 0;
  std::vector<int> chosen;
  for (const int p : candidates) {
    const plat::TLogicalProcessor* processor = topology.Find(p);
    if (processor != nullptr && processor->coreClass == wanted) {
      chosen.push_back(p);
    }
  }
  if (chosen.empty()) {
    error = "option '--place " + word + "': none of the processors " +
            plat::CpuListText(candidates) + " is " + (word == "efficiency" ? "an " : "a ") + word +
            " core";
    return std::nullopt;
  }
  return chosen;
}

std::vector<int> AssignProcessors(int workers, const std::vector<int>& processors,
                                  const plat::TProcessorTopology& topology) {
  std::vector<int> order;
  for (const int p : topology.SpreadOrder()) {
    if (std::find(processors.begin(), processors.end(), p) != processors.end()) {
      order.push_back(p);
    }
  }
  // Processors the topology does not know (it could not be read) keep the order given.
  for (const int p : processors) {
    if (std::find(order.begin(), order.end(), p) == order.end()) {
      order.push_back(p);
    }
  }
  std::vector<int> assigned;
  for (int w = 0; w < workers && !order.empty(); ++w) {
    assigned.push_back(order[static_cast<std::size_t>(w) % order.size()]);
  }
  return assigned;
}

std::optional<std::vector<int>> AllowedProcessors(const std::string& cpus,
                                                  std::optional<TPlace> place,
                                                  const plat::TProcessorTopology& topology,
                                                  std::string& error) {
  std::vector<int> allowed = topology.Indexes();
  if (!cpus.empty()) {
    std::optional<std::vector<int>> listed = ParseCpusOption(cpus, allowed, error);
    if (!listed) {
      return std::nullopt;
    }
    allowed = std::move(*listed);
  }
  if (place) {
    std::optional<std::vector<int>> ofClass =
        ChooseClassProcessors(*place, topology, allowed, error);
    if (!ofClass) {
      return std::nullopt;
    }
    allowed = std::move(*ofClass);
  }
  return allowed;
}

std::optional<TWorkerPlan> PlanWorkers(const std::optional<TCopies>& copies,
                                       const std::string& cpus, std::optional<TPlace> place,
                                       int workloads, const plat::TProcessorTopology& topology,
                                       std::string& error) {
  const std::optional<std::vector<int>> allowed = AllowedProcessors(cpus, place, topology, error);
  if (!allowed) {
    return std::nullopt;
  }
  TWorkerPlan plan;
  plan.copies = CopiesPerWorkload(copies.value_or(TCopies{}),
                                  static_cast<int>(topology.Indexes().size()), workloads);
  // Without --cpus or --place the system places the workers.
  if (!cpus.empty() || place) {
    int workers = 0;
    for (const int n : plan.copies) {
      workers += n;
    }
    plan.processors = AssignProcessors(workers, *allowed, topology);
  }
  return plan;
}
