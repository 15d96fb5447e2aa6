#include <pthread.h>
#include <sched.h>

#include <cerrno>

#include "platform/system/CpuList.h"
#include "platform/system/SystemError.h"
#include "platform/system/ThreadPlacement.h"

namespace plat {

bool PinCurrentThread(int index, std::string& error) {
  if (index < 0 || index > kMaxProcessorNumber) {
    error = "no processor " + std::to_string(index);
    return false;
  }
  // Sized for the index: a machine with more than 1,024 processors needs a larger set than
  // cpu_set_t.
  cpu_set_t* set = CPU_ALLOC(index + 1);
  if (set == nullptr) {
    error = SystemErrorText(ENOMEM);
    return false;
  }
  const std::size_t size = CPU_ALLOC_SIZE(index + 1);
  CPU_ZERO_S(size, set);
  CPU_SET_S(index, size, set);
  const int result = pthread_setaffinity_np(pthread_self(), size, set);
  CPU_FREE(set);
  if (result != 0) {
    // EINVAL: the processor is offline or outside the process's cpuset.
    error = SystemErrorText(result);
    return false;
  }
  return true;
}

TSpeedRequest RequestFullSpeed(std::string& error) {
  error.clear();
  return TSpeedRequest::unsupported;
}

}  // namespace plat
