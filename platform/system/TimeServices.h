// The operating system's clocks, as the stopwatch uses them.
//
// Linux: CLOCK_MONOTONIC in nanoseconds stands in for the performance counter, so its
// frequency is 1,000,000,000. Windows: the Win32 calls of the same names.
// ReadTimeStampCounter lives in TimeStampCounter.h so that it can be inlined.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Ticks per second of the high-resolution counter; false when the system has none.
bool QueryPerformanceFrequency(std::int64_t& frequency);

// The current count of the high-resolution counter. The result is true on success; after a
// failure `count` is 0 and the failure has been reported on standard error.
bool QueryPerformanceCounter(std::int64_t& count);

// Milliseconds since some fixed point, as a 32-bit count that wraps after about 49.7 days.
std::uint32_t GetTickCount();

// Suspends the calling thread for about `milliseconds`; zero or below returns at once.
void Sleep(std::int32_t milliseconds);

namespace detail {

// Where each system's backend reports a failed clock read: once, on standard error, as
// "`program`: `call` failed: `reason`; ...".
void DiagnoseClockFailure(const std::string& program, const char* call, const std::string& reason);

}  // namespace detail

}  // namespace plat
