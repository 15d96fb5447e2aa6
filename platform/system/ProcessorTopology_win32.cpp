#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/system/ProcessorTopology.h"

namespace plat {

namespace {

// SYSTEM_CPU_SET_INFORMATION as Windows 10 writes it; MinGW's headers do not declare it.
// Records are read by their own Size, so a later Windows that lengthens them still reads.
struct TCpuSetInformation {
  DWORD Size;
  DWORD Type;  // 0: CpuSetInformation
  DWORD Id;
  WORD Group;
  BYTE LogicalProcessorIndex;
  BYTE CoreIndex;
  BYTE LastLevelCacheIndex;
  BYTE NumaNodeIndex;
  BYTE EfficiencyClass;
  BYTE AllFlags;
  DWORD Reserved;
  DWORD64 AllocationTag;
};

using GetSystemCpuSetInformationFunction = BOOL(WINAPI*)(void*, ULONG, PULONG, HANDLE, ULONG);

// For each group, the processors the process may use: every active one, or within the
// process's affinity mask when the process lives in one group (a mask set by `start
// /affinity`, or by a job). A process in several groups has no single mask to honour.
std::vector<KAFFINITY> UsableMasks() {
  const WORD groups = GetActiveProcessorGroupCount();
  std::vector<KAFFINITY> masks;
  for (WORD g = 0; g < groups; ++g) {
    const DWORD count = GetActiveProcessorCount(g);
    masks.push_back(count >= sizeof(KAFFINITY) * 8 ? ~KAFFINITY{0} : (KAFFINITY{1} << count) - 1);
  }
  USHORT processGroups[1] = {0};
  USHORT processGroupCount = 1;
  DWORD_PTR processMask = 0;
  DWORD_PTR systemMask = 0;
  if (GetProcessGroupAffinity(GetCurrentProcess(), &processGroupCount, processGroups) &&
      processGroupCount == 1 && processGroups[0] < masks.size() &&
      GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
    masks[processGroups[0]] &= processMask;
  }
  return masks;
}

bool Usable(const std::vector<KAFFINITY>& masks, int group, int number) {
  return group >= 0 && static_cast<std::size_t>(group) < masks.size() && number >= 0 &&
         number < static_cast<int>(sizeof(KAFFINITY) * 8) &&
         ((masks[static_cast<std::size_t>(group)] >> number) & 1U) != 0;
}

// Windows 10 and later: one record per logical processor, with its efficiency class.
bool RecordsFromCpuSets(const std::vector<KAFFINITY>& masks,
                        std::vector<TSystemProcessorRecord>& records) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto get =
      kernel == nullptr
          ? nullptr
          : reinterpret_cast<GetSystemCpuSetInformationFunction>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "GetSystemCpuSetInformation")));
  if (get == nullptr) {
    return false;
  }
  ULONG length = 0;
  get(nullptr, 0, &length, GetCurrentProcess(), 0);
  std::vector<unsigned char> buffer(length);
  if (length == 0 || !get(buffer.data(), length, &length, GetCurrentProcess(), 0)) {
    return false;
  }
  for (std::size_t at = 0; at + sizeof(TCpuSetInformation) <= length;) {
    TCpuSetInformation set;
    std::memcpy(&set, buffer.data() + at, sizeof set);
    if (set.Size == 0) {
      break;
    }
    if (set.Type == 0) {
      records.push_back({set.Group, set.LogicalProcessorIndex, set.CoreIndex, set.EfficiencyClass,
                         Usable(masks, set.Group, set.LogicalProcessorIndex)});
    }
    at += set.Size;
  }
  return !records.empty();
}

// Before Windows 10: each core with the mask of its processors in its group. Windows 10
// writes the core's efficiency class into the byte after Flags, which older headers call
// reserved; before that it is 0, one class.
bool RecordsFromCores(const std::vector<KAFFINITY>& masks,
                      std::vector<TSystemProcessorRecord>& records) {
  DWORD length = 0;
  GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);
  std::vector<unsigned char> buffer(length);
  if (length == 0 ||
      !GetLogicalProcessorInformationEx(
          RelationProcessorCore,
          reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data()), &length)) {
    return false;
  }
  int core = 0;
  for (DWORD at = 0; at < length;) {
    const auto* info =
        reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + at);
    if (info->Size == 0) {
      break;
    }
    if (info->Relationship == RelationProcessorCore) {
      const PROCESSOR_RELATIONSHIP& processor = info->Processor;
      const int efficiencyClass = processor.Reserved[0];
      for (WORD g = 0; g < processor.GroupCount; ++g) {
        const GROUP_AFFINITY& group = processor.GroupMask[g];
        for (int n = 0; n < static_cast<int>(sizeof(KAFFINITY) * 8); ++n) {
          if ((group.Mask >> n) & 1U) {
            records.push_back(
                {group.Group, n, core, efficiencyClass, Usable(masks, group.Group, n)});
          }
        }
      }
      ++core;
    }
    at += info->Size;
  }
  return !records.empty();
}

}  // namespace

std::vector<int> UsableProcessors() {
  return ReadProcessorTopology().Indexes();
}

TProcessorTopology ReadProcessorTopology() {
  const std::vector<KAFFINITY> masks = UsableMasks();
  std::vector<TSystemProcessorRecord> records;
  if (!RecordsFromCpuSets(masks, records)) {
    records.clear();
    RecordsFromCores(masks, records);
  }
  return TopologyFromRecords(records);
}

TProcessorTopology ReadProcessorTopology(const std::string& /*root*/,
                                         const std::vector<int>& /*usable*/) {
  return ReadProcessorTopology();
}

}  // namespace plat
