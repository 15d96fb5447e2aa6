#include "platform/system/TimeServices_posix.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/system/TimeServices.h"

namespace plat {

namespace detail {
int (*ClockGetTime)(clockid_t clock, timespec* now) = ::clock_gettime;
}  // namespace detail

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

bool ReadMonotonic(timespec& now) {
  if (detail::ClockGetTime(CLOCK_MONOTONIC, &now) == 0) {
    return true;
  }
  detail::DiagnoseClockFailure(program_invocation_short_name, "clock_gettime(CLOCK_MONOTONIC)",
                               std::strerror(errno));
  now = timespec{};
  return false;
}

}  // namespace

// The monotonic clock counts nanoseconds. A system without one has no high-resolution counter;
// the caller reports that, so the probe's failure is not diagnosed twice.
bool QueryPerformanceFrequency(std::int64_t& frequency) {
  timespec probe;
  if (!ReadMonotonic(probe)) {
    frequency = 0;
    return false;
  }
  frequency = kNanosecondsPerSecond;
  return true;
}

bool QueryPerformanceCounter(std::int64_t& count) {
  timespec now;
  if (!ReadMonotonic(now)) {
    count = 0;
    return false;
  }
  count = static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return true;
}

std::uint32_t GetTickCount() {
  timespec now;
  ReadMonotonic(now);  // 0 after a failure, which has been reported
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
  return static_cast<std::uint32_t>(ms);  // wraps like the Windows tick count
}

void Sleep(std::int32_t milliseconds) {
  if (milliseconds <= 0) {
    return;
  }
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
  // A signal handled elsewhere must not cut the wait short.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace plat
