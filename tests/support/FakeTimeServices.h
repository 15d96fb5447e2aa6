// Clocks for tests of the window: linked in place of the machine's, so the program's own
// stopwatch runs on them. The calibration's one-second wait passes at once.
#pragma once

#include <cstdint>

namespace fake_time {

struct Machine {
  // Follow the machine's own monotonic clock instead (tests with real workers).
  bool realTime = false;
  bool hasHighRes = true;
  std::int64_t frequency = 1'000'000'000;
  std::int64_t counter = 0;
  std::uint32_t ticks = 0;
  int sleeps = 0;
  std::int64_t sleptMs = 0;
};

// The one fake machine. Reset() gives a fresh one.
Machine& Current();
void Reset();

// Moves the clocks on, as if `ms` milliseconds passed.
void Advance(std::int64_t ms);

// A fixture member that puts what the tests of one process share in its first state: a fresh
// fake machine, the number separators the expected lines use, and the main thread's queue open.
// At the end it opens the queue again, so that a test that fails after closing it (closing the
// window, an interruption) does not fail the tests after it.
class TFreshFakes {
 public:
  TFreshFakes();
  ~TFreshFakes();
  TFreshFakes(const TFreshFakes&) = delete;
  TFreshFakes& operator=(const TFreshFakes&) = delete;
};

}  // namespace fake_time
