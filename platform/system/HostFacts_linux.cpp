#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/system/HostFacts.h"

namespace plat {

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    return "";
  }
  return name;
}

unsigned LogicalProcessors() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1U;
}

std::optional<std::string> ScalingGovernor() {
  std::vector<std::string> governors;
  for (unsigned cpu = 0; cpu < LogicalProcessors(); ++cpu) {
    std::ifstream file("/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                       "/cpufreq/scaling_governor");
    std::string governor;
    if (!(file >> governor)) {
      continue;  // offline, or a virtual machine without frequency scaling
    }
    bool seen = false;
    for (const std::string& g : governors) {
      seen = seen || g == governor;
    }
    if (!seen) {
      governors.push_back(governor);
    }
  }
  if (governors.empty()) {
    return std::nullopt;
  }
  std::string joined = governors.front();
  for (std::size_t i = 1; i < governors.size(); ++i) {
    joined += "," + governors[i];
  }
  return joined;
}

std::optional<double> LoadAverageOneMinute() {
  double load[1];
  if (getloadavg(load, 1) != 1) {
    return std::nullopt;
  }
  return load[0];
}

std::optional<TProcessorTimes> ReadProcessorTimes() {
  // The first line of /proc/stat: "cpu  user nice system idle iowait irq softirq steal ...".
  std::ifstream file("/proc/stat");
  std::string line;
  if (!std::getline(file, line) || line.rfind("cpu ", 0) != 0) {
    return std::nullopt;
  }
  std::istringstream fields(line.substr(4));
  TProcessorTimes times{0, 0};
  unsigned long long value = 0;
  // Guest time is already counted in user time, so only the first eight fields are summed.
  for (int field = 0; field < 8 && fields >> value; ++field) {
    times.total += value;
    if (field == 3 || field == 4) {  // idle and waiting for I/O: the processor was free
      times.idle += value;
    }
  }
  return times;
}

}  // namespace plat
