#include "workloads/FibKernel.h"

namespace workloads {

template std::int32_t BasicFib<NoFibProbe>(std::int32_t, const std::atomic<bool>&);

}  // namespace workloads
