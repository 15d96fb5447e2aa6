// The processors' clock and temperature as the system reports them while a test runs, for
// telling a time that grew because the clock fell (thermal or power limits) from one that grew
// for other reasons.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

struct TProcessorClockReading {
  std::optional<double> mhz;      // the fastest current clock of the processors read
  std::optional<double> celsius;  // the hottest sensor; none where the system exposes none

  bool Empty() const { return !mhz && !celsius; }
};

// Finds once where the clock and the temperature can be read, so that each reading only reads.
//
// Linux: each processor's cpufreq `scaling_cur_freq` (of the processors this process may run
// on), and the thermal zones' `temp`, or hwmon's `temp*_input` where there are no zones.
// Windows: each processor's current MHz from the power information; no temperature.
// The fastest processor is the one that counts: processors without work drop their clock, and
// the workers run on the busy ones.
class TProcessorClock {
 public:
  // `root`: the folder that stands for the file system's root (a fake sysfs tree in tests);
  // empty for the system's own. Windows has no such files and ignores it.
  explicit TProcessorClock(const std::string& root = "");

  // Nothing to read: many virtual machines expose neither clock nor temperature.
  bool Available() const;

  // The current values; a value whose files can no longer be read is none.
  TProcessorClockReading Read() const;

 private:
  // The files read on systems that expose these values as files.
  std::vector<std::string> clockFiles_;
  std::vector<std::string> temperatureFiles_;
};

}  // namespace plat
