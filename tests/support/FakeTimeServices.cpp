/*
 * Implements the platform's clock functions over one shared fake machine. Sleep returns at once
 * and moves the counter and the tick count on together through Advance, so code that measures its
 * own waits sees consistent times. In real-time mode the counter follows steady_clock instead.
 */
#include "tests/support/FakeTimeServices.h"

#include <chrono>

#include "platform/system/MainThread.h"
#include "platform/system/SysUtils.h"
#include "platform/system/TimeServices.h"

namespace fake_time {

Machine& Current() {
  static Machine machine;
  return machine;
}

void Reset() {
  Current() = Machine{};
}

TFreshFakes::TFreshFakes() {
  Reset();
  plat::FormatSettings = {".", ","};
  plat::ReopenMainThreadQueue();
}

TFreshFakes::~TFreshFakes() {
  plat::ReopenMainThreadQueue();
}

void Advance(std::int64_t ms) {
  Machine& m = Current();
  // With the default frequency, 5 ms adds 5 * 1,000,000,000 / 1000 = 5,000,000 counts.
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
    // Nanoseconds agree with the default frequency of 1,000,000,000.
    count = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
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
  if (milliseconds > 0) {
    fake_time::Current().sleptMs += milliseconds;
    fake_time::Advance(milliseconds);
  }
}

}  // namespace plat
