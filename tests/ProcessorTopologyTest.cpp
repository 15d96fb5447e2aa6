// The processors' list syntax, the topology read from fake machines (a Linux sysfs tree of a
// hybrid Intel and of an ARM big.LITTLE processor, Windows records of two processor groups),
// and, on this machine itself, binding a thread and reading its processor back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system/CpuList.h"
#include "platform/system/CurrentProcessor.h"
#include "platform/system/ProcessorTopology.h"
#include "platform/system/ThreadPlacement.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using plat::CpuListText;
using plat::ParseCpuList;
using plat::TProcessorTopology;
using plat::TSystemProcessorRecord;

std::vector<int> Range(int first, int last) {
  std::vector<int> all;
  for (int p = first; p <= last; ++p) {
    all.push_back(p);
  }
  return all;
}

TEST(CpuListTest, ListsInTasksetSyntax) {
  const struct {
    std::string text;
    std::vector<int> processors;
  } cases[] = {
      {"0", {0}},
      {"0-3,8", {0, 1, 2, 3, 8}},
      {"0-7:2", {0, 2, 4, 6}},
      {"1-8:3", {1, 4, 7}},
      {"8,0-2,1", {0, 1, 2, 8}},  // sorted, each once
      {" 2 , 4-5\n", {2, 4, 5}},  // as sysfs writes it, with its line break
      {"3-3", {3}},
      {"", {}},  // an empty sysfs list: no processors
      {"65535", {65535}},
  };
  for (const auto& c : cases) {
    const plat::TCpuList list = ParseCpuList(c.text);
    EXPECT_EQ(list.error, "") << c.text;
    EXPECT_EQ(list.processors, c.processors) << c.text;
  }
}

TEST(CpuListTest, ErrorsNameTheBadPart) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"0-3,x", "'x' is not a processor number in 'x'"},
      {"0-3,5-y", "'y' is not a processor number in '5-y'"},
      {"7-2", "the range '7-2' ends before it starts"},
      {"0-7:0", "a stride of 0 in '0-7:0'"},
      {"0-7:z", "'z' is not a processor number in '0-7:z'"},
      {"4:2", "a stride needs a range, as in '0-7:2', not '4:2'"},
      {"0,,2", "an empty item in '0,,2'"},
      {"0,", "an empty item in '0,'"},
      {"-1", "a number is missing in '-1'"},
      {"0-4000000000",
       "'4000000000' is above the largest processor number 65535 in '0-4000000000'"},
      {"65536", "'65536' is above the largest processor number 65535 in '65536'"},
      {"+1", "'+1' is not a processor number in '+1'"},
  };
  for (const auto& c : cases) {
    const plat::TCpuList list = ParseCpuList(c.text);
    EXPECT_EQ(list.error, c.error) << c.text;
    EXPECT_TRUE(list.processors.empty()) << c.text;
  }
}

TEST(CpuListTest, WrittenBackWithRangesJoined) {
  EXPECT_EQ(CpuListText({0, 1, 2, 3, 8}), "0-3,8");
  EXPECT_EQ(CpuListText({8, 0, 2, 1, 2}), "0-2,8");
  EXPECT_EQ(CpuListText({1, 3, 5}), "1,3,5");
  EXPECT_EQ(CpuListText({}), "");
  EXPECT_EQ(ParseCpuList(CpuListText(Range(0, 100))).processors, Range(0, 100));
}

#if defined(__linux__)

// A sysfs tree in a scratch folder: only the files the topology reads.
class SysfsTopologyTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  std::string Cpu(int n) const { return "sys/devices/system/cpu/cpu" + std::to_string(n) + "/"; }

  const test_support::TScratchFolder scratch_{"topology"};
  const fs::path& root = scratch_.Path();
};

// 16 processors: 4 performance cores with two threads each (0-7, siblings 0,1 and 2,3 ...),
// then 8 efficiency cores of one thread (8-15), as a hybrid Intel processor lists them.
TEST_F(SysfsTopologyTest, HybridIntelFromCoreAndAtomLists) {
  Write("sys/devices/cpu_core/cpus", "0-7\n");
  Write("sys/devices/cpu_atom/cpus", "8-15\n");
  for (int n = 0; n < 16; ++n) {
    const int first = n < 8 ? n - n % 2 : n;
    Write(Cpu(n) + "topology/thread_siblings_list",
          n < 8 ? std::to_string(first) + "-" + std::to_string(first + 1) + "\n"
                : std::to_string(n) + "\n");
    Write(Cpu(n) + "cpu_capacity", "1024\n");  // the lists win over capacity
  }
  const TProcessorTopology t = plat::ReadProcessorTopology(root.string(), Range(0, 15));
  ASSERT_EQ(t.processors.size(), 16U);
  EXPECT_TRUE(t.Hybrid());
  EXPECT_EQ(t.classes, 2);
  EXPECT_EQ(t.classSource, "cpu_core/cpu_atom");
  EXPECT_EQ(t.OfClass(1), Range(0, 7));
  EXPECT_EQ(t.OfClass(0), Range(8, 15));
  EXPECT_EQ(t.Find(5)->core, 4);
  EXPECT_EQ(t.Find(12)->core, 12);
  // One thread of each performance core first, then the efficiency cores, siblings last.
  EXPECT_EQ(t.SpreadOrder(),
            (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(t.ClassCounts({0, 1, 8, 9, 10, 99}), (std::vector<int>{3, 2}));

  // A process limited to some processors (taskset 8-11) sees those only: one class.
  const TProcessorTopology atoms = plat::ReadProcessorTopology(root.string(), Range(8, 11));
  EXPECT_EQ(atoms.Indexes(), Range(8, 11));
  EXPECT_FALSE(atoms.Hybrid());
  EXPECT_EQ(atoms.classSource, "");
}

// An ARM big.LITTLE machine: no core lists, capacities that differ. Three classes are kept
// apart: performance is the highest capacity, efficiency the lowest.
TEST_F(SysfsTopologyTest, ArmClassesFromCapacity) {
  for (int n = 0; n < 16; ++n) {
    Write(Cpu(n) + "cpu_capacity", n < 8 ? "1024\n" : "446\n");
  }
  Write("sys/devices/cpu_core/cpus", "0-7\n");  // one list alone says nothing
  TProcessorTopology t = plat::ReadProcessorTopology(root.string(), Range(0, 15));
  EXPECT_EQ(t.classes, 2);
  EXPECT_EQ(t.classSource, "cpu_capacity");
  EXPECT_EQ(t.OfClass(1), Range(0, 7));
  EXPECT_EQ(t.OfClass(0), Range(8, 15));
  EXPECT_EQ(t.Find(3)->core, 3);  // no sibling lists: each processor its own core

  Write(Cpu(15) + "cpu_capacity", "871\n");
  t = plat::ReadProcessorTopology(root.string(), Range(0, 15));
  EXPECT_EQ(t.classes, 3);
  EXPECT_EQ(t.OfClass(2), Range(0, 7));
  EXPECT_EQ(t.OfClass(1), std::vector<int>{15});
}

TEST_F(SysfsTopologyTest, OneClassWhenCapacityIsTheSameOrMissing) {
  for (int n = 0; n < 4; ++n) {
    Write(Cpu(n) + "cpu_capacity", "1024\n");
  }
  EXPECT_FALSE(plat::ReadProcessorTopology(root.string(), Range(0, 3)).Hybrid());
  Write(Cpu(1) + "cpu_capacity", "512\n");
  fs::remove(root / (Cpu(3) + "cpu_capacity"));  // cannot be placed: no classes at all
  const TProcessorTopology t = plat::ReadProcessorTopology(root.string(), Range(0, 3));
  EXPECT_FALSE(t.Hybrid());
  EXPECT_EQ(t.OfClass(0), Range(0, 3));
  // Nothing at all to read (a container without /sys): still the usable processors.
  EXPECT_EQ(plat::ReadProcessorTopology((root / "none").string(), Range(0, 1)).Indexes(),
            Range(0, 1));
}

#endif

// A Windows machine of 80 processors in two groups (64 and 16): group 0 holds 16 performance
// cores of two threads, then 32 efficiency cores; group 1 16 more efficiency cores. The
// process may not use processor 3 of group 1.
TEST(WindowsTopologyTest, TwoGroupsFromRecords) {
  std::vector<TSystemProcessorRecord> records;
  for (int n = 0; n < 64; ++n) {
    const bool performance = n < 32;
    records.push_back({0, n, performance ? n / 2 : n - 16, performance ? 1 : 0, true});
  }
  for (int n = 0; n < 16; ++n) {
    records.push_back({1, n, n, 0, n != 3});
  }
  const TProcessorTopology t = plat::TopologyFromRecords(records);
  EXPECT_EQ(t.processors.size(), 79U);
  EXPECT_EQ(t.classes, 2);
  EXPECT_EQ(t.classSource, "efficiency class");
  EXPECT_EQ(t.OfClass(1), Range(0, 31));
  EXPECT_EQ(t.Find(64)->group, 1);
  EXPECT_EQ(t.Find(64)->number, 0);
  EXPECT_EQ(t.Find(79)->number, 15);
  EXPECT_EQ(t.Find(67), nullptr);
  // Core indexes count within a group: group 1's core 0 is not group 0's.
  EXPECT_EQ(t.Find(1)->core, 0);
  EXPECT_EQ(t.Find(64)->core, 64);
  EXPECT_EQ(t.SpreadOrder().front(), 0);
  EXPECT_EQ(t.SpreadOrder()[16], 1);  // after one thread of each of the 16 performance cores

  // One class everywhere: no class to tell apart.
  for (TSystemProcessorRecord& r : records) {
    r.efficiencyClass = 0;
  }
  EXPECT_FALSE(plat::TopologyFromRecords(records).Hybrid());
}

TEST(WindowsTopologyTest, FlatIndexesAcrossGroups) {
  const std::vector<int> groups{64, 16};
  EXPECT_EQ(plat::FlatProcessorIndex(groups, 0, 5), 5);
  EXPECT_EQ(plat::FlatProcessorIndex(groups, 1, 0), 64);
  EXPECT_EQ(plat::FlatProcessorIndex(groups, 1, 15), 79);
  EXPECT_FALSE(plat::FlatProcessorIndex(groups, 1, 16));
  EXPECT_FALSE(plat::FlatProcessorIndex(groups, 2, 0));
  EXPECT_FALSE(plat::FlatProcessorIndex(groups, -1, 0));
  EXPECT_EQ(plat::GroupAndNumber(groups, 70), std::make_pair(1, 6));
  EXPECT_EQ(plat::GroupAndNumber(groups, 63), std::make_pair(0, 63));
  EXPECT_FALSE(plat::GroupAndNumber(groups, 80));
  EXPECT_FALSE(plat::GroupAndNumber(groups, -1));
}

// This machine itself: every processor it has is usable and of one class, a thread bound to
// processor 1 runs there, and a processor that does not exist is refused.
TEST(RealMachineTest, PinnedThreadReadsItsProcessorBack) {
  const std::vector<int> usable = plat::UsableProcessors();
  ASSERT_FALSE(usable.empty());
  const TProcessorTopology topology = plat::ReadProcessorTopology();
  EXPECT_EQ(topology.Indexes(), usable);
  const int target = usable.size() > 1 ? usable[1] : usable[0];
  int ran = -2;
  bool pinned = false;
  std::string error;
  // A thread of its own: the test's main thread stays unbound.
  std::thread([&] {
    pinned = plat::PinCurrentThread(target, error);
    ran = plat::CurrentProcessor();
  }).join();
  ASSERT_TRUE(pinned) << error;
  EXPECT_EQ(ran, target);

  std::thread([&] { pinned = plat::PinCurrentThread(plat::kMaxProcessorNumber, error); }).join();
  EXPECT_FALSE(pinned);
  EXPECT_FALSE(error.empty());
}

#if defined(__linux__)
// This project's machines have one class of core: no hybrid lists, no capacity that differs.
// A hybrid Intel processor is skipped rather than failed.
TEST(RealMachineTest, ThisMachineHasOneClass) {
  if (fs::exists("/sys/devices/cpu_atom/cpus")) {
    GTEST_SKIP() << "a hybrid processor";
  }
  EXPECT_FALSE(plat::ReadProcessorTopology().Hybrid());
  std::string error;
  EXPECT_EQ(plat::RequestFullSpeed(error), plat::TSpeedRequest::unsupported);
  EXPECT_STREQ(plat::SpeedRequestName(plat::TSpeedRequest::unsupported), "unsupported");
}
#endif

}  // namespace
