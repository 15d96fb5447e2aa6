// The logical processors this program may run its workers on, which of them share a core
// (SMT siblings), and which class of core each is (performance or efficiency cores of a hybrid
// processor). Read once before a test that places its workers; nothing here is read by the
// default test.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct TLogicalProcessor {
  // The number the program shows and takes in --cpus: the kernel's number on Linux; on Windows
  // the processor's place counted across the groups in order (group 1's first processor comes
  // after every processor of group 0).
  int index = 0;
  int group = 0;   // Windows processor group; 0 on Linux
  int number = 0;  // within its group; the index on Linux
  // Processors with the same core share one physical core (SMT siblings): the lowest index of
  // the siblings on Linux, the system's core index on Windows.
  int core = 0;
  // 0 for the slowest class of core, classes - 1 for the fastest.
  int coreClass = 0;
};

struct TProcessorTopology {
  std::vector<TLogicalProcessor> processors;  // the usable ones, by index
  int classes = 1;                            // of the usable processors
  // Where the classes were read from, for reports: "cpu_core/cpu_atom", "cpu_capacity",
  // "efficiency class"; empty for one class.
  std::string classSource;

  bool Hybrid() const { return classes > 1; }
  const TLogicalProcessor* Find(int index) const;
  std::vector<int> Indexes() const;
  std::vector<int> OfClass(int coreClass) const;
  // The class of each index in `indexes` counted: result[c] workers of class c. Indexes not
  // usable are not counted.
  std::vector<int> ClassCounts(const std::vector<int>& indexes) const;
  // The usable processors in the order workers should take them when fewer workers run than
  // processors: the fastest class first, and within a class one processor of each core before
  // any core's second sibling, so that two workers share a core only when they must.
  std::vector<int> SpreadOrder() const;
};

// The processors the process may run on now: its affinity mask on Linux (a taskset or a
// container's cpuset limits it), every active processor of every group on Windows, within
// the process's affinity where it has one group. Empty when the system cannot tell.
std::vector<int> UsableProcessors();

// The usable processors with their cores and classes, read from the system.
TProcessorTopology ReadProcessorTopology();

// Linux: the same, read under `root` (a fake sysfs tree in tests) for the processors `usable`.
// Classes from /sys/devices/cpu_core/cpus and cpu_atom/cpus (a hybrid Intel processor), else
// from each processor's cpu_capacity where it differs between processors (ARM big.LITTLE);
// SMT siblings from topology/thread_siblings_list. Windows has no such files: the argument
// `root` is ignored there and the system is asked.
TProcessorTopology ReadProcessorTopology(const std::string& root, const std::vector<int>& usable);

// What Windows says of one logical processor (GetSystemCpuSetInformation or, before Windows
// 10, GetLogicalProcessorInformationEx), in plain fields so that tests can fake a machine.
struct TSystemProcessorRecord {
  int group = 0;
  int number = 0;           // logical processor index within the group
  int core = 0;             // the system's core index
  int efficiencyClass = 0;  // higher is faster; 0 everywhere on a machine of one class
  bool usable = true;       // within the process's affinity
};

// The topology from such records: indexes counted across the groups, classes ranked.
TProcessorTopology TopologyFromRecords(const std::vector<TSystemProcessorRecord>& records);

// Flat index of processor `number` of `group`, given how many active processors each group
// has; and back. None when out of range.
std::optional<int> FlatProcessorIndex(const std::vector<int>& groupSizes, int group, int number);
std::optional<std::pair<int, int>> GroupAndNumber(const std::vector<int>& groupSizes, int index);

// Ranks of `values`: 0 for the lowest distinct value up to (distinct values - 1).
std::vector<int> RankOf(const std::vector<long long>& values);

}  // namespace plat
