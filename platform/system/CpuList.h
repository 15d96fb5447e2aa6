// Lists of logical processors in the kernel's cpulist syntax ("0-3,8", with an optional stride
// "0-7:2"): what taskset takes and what sysfs writes in cpus, thread_siblings_list and online.
// One parser serves both the user's --cpus and the files the topology is read from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Processor numbers above this are refused: the largest kernels count 8,192, Windows 64 groups
// of 64, and a typo such as "0-4000000000" must not allocate a list of billions.
inline constexpr int kMaxProcessorNumber = 65535;

struct TCpuList {
  std::vector<int> processors;  // ascending, each once
  std::string error;            // empty when the text was a list; else names the bad part
};

// Items separated by commas, each N, N-M or N-M:S (every S-th of N to M). Blanks around items
// and a final line break are allowed; an empty text is an empty list.
TCpuList ParseCpuList(std::string_view text);

// The list written back in the same syntax, ranges joined: {0,1,2,3,8} gives "0-3,8".
std::string CpuListText(const std::vector<int>& processors);

}  // namespace plat
