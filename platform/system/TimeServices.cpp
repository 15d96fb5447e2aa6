#include "platform/system/TimeServices.h"

#include <atomic>
#include <cstdio>

namespace plat::detail {

// Every failed clock call ends here. A reading that failed is never passed on as a time: the
// caller gets 0, and standard error says once which call failed and why, so that a wrong time
// is not taken for a measured one. Once is enough: a broken clock fails every read after.
void DiagnoseClockFailure(const std::string& program, const char* call, const std::string& reason) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) {
    std::fprintf(stderr, "%s: %s failed: %s; times measured from now on are not valid\n",
                 program.c_str(), call, reason.c_str());
  }
}

}  // namespace plat::detail
