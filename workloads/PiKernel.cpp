#include "workloads/PiKernel.h"

namespace workloads {

template void BasicCalcPi<NoPiProbe>(std::int32_t, std::string&, const std::atomic<bool>&);

}  // namespace workloads
