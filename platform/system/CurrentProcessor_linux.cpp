#include <sched.h>

#include "platform/system/CurrentProcessor.h"

namespace plat {

// The C library answers from the vDSO or the rseq area: no system call.
int CurrentProcessor() {
  return sched_getcpu();
}

}  // namespace plat
