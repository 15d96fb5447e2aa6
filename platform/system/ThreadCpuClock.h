// The processor time the calling thread has used, for telling a worker that computed all the
// time it was timed from one that waited (descheduled, or its process suspended).
#pragma once

#include <optional>

namespace plat {

// Seconds of processor time (user and system) used by the calling thread so far; none when
// the system cannot tell.
std::optional<long double> ThreadCpuSeconds();

// The step in which that time advances, in seconds: a thread that ran for less than a step
// may read as having used none. A nanosecond on Linux; the system tick on Windows (15.6 ms).
long double ThreadCpuClockResolution();

}  // namespace plat
