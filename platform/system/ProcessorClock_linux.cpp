#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/system/ProcessorClock.h"

namespace plat {

namespace {

// A number the kernel writes as decimal text: kHz for the clock, millidegrees for a sensor.
std::optional<double> ReadValue(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    return std::nullopt;
  }
  long long value = 0;
  const bool read = std::fscanf(file, "%lld", &value) == 1;
  std::fclose(file);
  return read ? std::optional<double>(static_cast<double>(value)) : std::nullopt;
}

std::optional<double> Highest(const std::vector<std::string>& files, double scale) {
  std::optional<double> highest;
  for (const std::string& file : files) {
    if (const std::optional<double> value = ReadValue(file)) {
      highest = std::max(highest.value_or(*value), *value);
    }
  }
  if (highest) {
    *highest /= scale;
  }
  return highest;
}

// Entries of `folder` named `prefix` followed by digits, in name order; none when it cannot be
// listed.
std::vector<std::filesystem::path> Numbered(const std::filesystem::path& folder,
                                            const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      found.push_back(it->path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool Readable(const std::filesystem::path& file) {
  return ReadValue(file.string()).has_value();
}

}  // namespace

TProcessorClock::TProcessorClock(const std::string& root) {
  const std::filesystem::path base(root.empty() ? "/" : root);
  // The processors this process may run on: a process pinned to some of them (taskset) has
  // its workers there, whatever the others' clock does.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const bool masked = root.empty() && sched_getaffinity(0, sizeof allowed, &allowed) == 0;
  for (const auto& cpu : Numbered(base / "sys/devices/system/cpu", "cpu")) {
    const int number = std::stoi(cpu.filename().string().substr(3));
    if (masked && (number >= CPU_SETSIZE || !CPU_ISSET(number, &allowed))) {
      continue;
    }
    const std::filesystem::path file = cpu / "cpufreq/scaling_cur_freq";
    if (Readable(file)) {
      clockFiles_.push_back(file.string());
    }
  }
  for (const auto& zone : Numbered(base / "sys/class/thermal", "thermal_zone")) {
    if (Readable(zone / "temp")) {
      temperatureFiles_.push_back((zone / "temp").string());
    }
  }
  if (temperatureFiles_.empty()) {
    for (const auto& monitor : Numbered(base / "sys/class/hwmon", "hwmon")) {
      std::error_code error;
      for (std::filesystem::directory_iterator it(monitor, error), end; !error && it != end;
           it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("temp", 0) == 0 && name.size() > 10 &&
            name.compare(name.size() - 6, 6, "_input") == 0 && Readable(it->path())) {
          temperatureFiles_.push_back(it->path().string());
        }
      }
    }
    std::sort(temperatureFiles_.begin(), temperatureFiles_.end());
  }
}

bool TProcessorClock::Available() const {
  return !clockFiles_.empty() || !temperatureFiles_.empty();
}

TProcessorClockReading TProcessorClock::Read() const {
  return {Highest(clockFiles_, 1000.0), Highest(temperatureFiles_, 1000.0)};
}

}  // namespace plat
