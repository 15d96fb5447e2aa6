// The interrupt flag the handlers of each platform set. Internal to the interrupt service.
#pragma once

#include <atomic>

namespace plat {

// The first interrupt's signal number, 0 when none arrived. Written from a signal handler,
// so it must not hide a lock.
extern std::atomic<int> gSignal;
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace plat
