#include "platform/system/HostFacts.h"

namespace plat {

std::optional<double> IdleProcessorsBetween(const TProcessorTimes& earlier,
                                            const TProcessorTimes& later, unsigned processors) {
  // A counter that went backwards (a suspended machine's, a wrapped one) gives no answer
  // rather than a huge one.
  if (later.total <= earlier.total || later.idle < earlier.idle) {
    return std::nullopt;
  }
  const double idle = static_cast<double>(later.idle - earlier.idle);
  const double total = static_cast<double>(later.total - earlier.total);
  return idle / total * processors;
}

}  // namespace plat
