// The one system call behind the POSIX time services, replaceable so that tests can make it
// fail: a clock that fails cannot be provoked on a real system.
#pragma once

#include <ctime>

namespace plat::detail {

extern int (*ClockGetTime)(clockid_t clock, timespec* now);

}  // namespace plat::detail
