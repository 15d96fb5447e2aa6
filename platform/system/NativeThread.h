// The operating system's threads, as TThread uses them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

using TNativeThread = std::uintptr_t;

// Starts `entry(argument)` on a new thread with a stack of at least `stackBytes` (0: the
// system's default). A detached thread cleans up after itself and cannot be joined. Raises
// Exception "Thread creation error: <the system's text>" when the system refuses.
TNativeThread CreateNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                                 bool detached);

// Waits for a thread started undetached, and releases it.
void JoinNativeThread(TNativeThread thread);

}  // namespace plat
