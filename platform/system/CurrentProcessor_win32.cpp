#include <windows.h>

#include <vector>

#include "platform/system/CurrentProcessor.h"
#include "platform/system/ProcessorTopology.h"

namespace plat {

namespace {

// How many active processors each group has, asked once: the groups do not change while the
// program runs (a processor added while it runs is not used by it).
const std::vector<int>& GroupSizes() {
  static const std::vector<int> sizes = [] {
    std::vector<int> found;
    const WORD groups = GetActiveProcessorGroupCount();
    for (WORD g = 0; g < groups; ++g) {
      found.push_back(static_cast<int>(GetActiveProcessorCount(g)));
    }
    return found;
  }();
  return sizes;
}

}  // namespace

int CurrentProcessor() {
  PROCESSOR_NUMBER number{};
  GetCurrentProcessorNumberEx(&number);
  return FlatProcessorIndex(GroupSizes(), number.Group, number.Number).value_or(-1);
}

}  // namespace plat
