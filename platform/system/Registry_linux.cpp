// SystemRegistry on Linux: a hive built once from the machine's own records.
#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "platform/system/LinuxMachineHive.h"
#include "platform/system/Registry.h"

namespace plat {

namespace {

// The whole file, or nothing when it cannot be read. Files under /proc and /sys report a size
// of zero, so they are read to their end rather than by size.
std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    return std::nullopt;
  }
  return std::move(text).str();
}

TLinuxMachineFacts ReadMachineFacts() {
  TLinuxMachineFacts facts;
  facts.CpuInfo = ReadFile("/proc/cpuinfo").value_or("");
  std::optional<std::string> osRelease = ReadFile("/etc/os-release");
  if (!osRelease) {
    osRelease = ReadFile("/usr/lib/os-release");
  }
  facts.OsRelease = osRelease.value_or("");
  utsname names{};
  if (uname(&names) == 0) {
    facts.KernelRelease = names.release;
  }
  facts.BaseFrequency = ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency");
  facts.AmdPstateNominalFrequency =
      ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/amd_pstate_nominal_freq");
  facts.MaxFrequency = ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  return facts;
}

}  // namespace

TRegistryBackend& SystemRegistry() {
  // The records do not change while the program runs, so the hive is built on first use. Like
  // every registry read of the program it is then used from the main thread only.
  static TMemoryRegistry hive = BuildLinuxMachineHive(ReadMachineFacts());
  return hive;
}

}  // namespace plat
