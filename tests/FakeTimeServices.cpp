/*
 * Implements the plat time calls over one shared Machine, whose simulated clocks move through
 * Advance and Sleep, so state carries over until Reset.
 */
#include "tests/FakeTimeServices.h"

#include <ctime>

#include "platform/TimeServices.h"

namespace fake_time {

Machine& Current() {
  static Machine machine;
  return machine;
}

void Reset() {
  Current() = Machine{};
}

void Advance(std::int64_t ms) {
  Machine& m = Current();
  // Multiplying first keeps sub-second steps: 5 ms at 1000000 Hz adds 5000, and a leftover
  // fraction is dropped.
  m.counter += ms * m.frequency / 1000;
  m.ticks += static_cast<std::uint32_t>(ms);
}

}  // namespace fake_time

namespace plat {

bool QueryPerformanceFrequency(std::int64_t& frequency) {
  frequency = fake_time::Current().hasHighRes ? fake_time::Current().frequency : 0;
  return fake_time::Current().hasHighRes;
}

bool QueryPerformanceCounter(std::int64_t& count) {
  if (fake_time::Current().realTime) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds whatever the machine's frequency, so intervals convert correctly only when that
    // is 1000000000.
    count = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return true;
  }
  count = fake_time::Current().counter;
  return true;
}

std::uint32_t GetTickCount() {
  return fake_time::Current().ticks;
}

void Sleep(std::int32_t milliseconds) {
  ++fake_time::Current().sleeps;
  // A zero or negative wait still counts as a sleep but moves no clock.
  if (milliseconds > 0) {
    fake_time::Current().sleptMs += milliseconds;
    fake_time::Advance(milliseconds);
  }
}

}  // namespace plat
