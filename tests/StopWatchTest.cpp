#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/StopWatch.h"
#ifdef _WIN32
#include "platform/system/TimeServices_win32.h"
#else
#include "platform/system/TimeServices_posix.h"
#endif

namespace {

// A machine whose clocks move only when the test says so. Sleep advances every clock by the
// time slept; the time-stamp counter also moves by `tscPerRead` at each read, which is what
// the stopwatch measures as the cost of a read.
struct FakeMachine {
  bool hasHighRes = true;
  std::int64_t frequency = 1'000'000;
  std::int64_t counter = 0;
  std::uint32_t ticks = 0;
  std::int64_t tsc = 0;
  std::int64_t tscPerSecond = 3'000'000'000;
  std::int64_t tscPerRead = 0;
  int counterReads = 0;
  int tickReads = 0;
  int tscReads = 0;
  std::vector<std::int32_t> sleeps;

  int Readings() const { return counterReads + tickReads + tscReads; }

  void AdvanceMs(std::int64_t ms) {
    counter += ms * frequency / 1000;
    ticks += static_cast<std::uint32_t>(ms);
    tsc += ms * tscPerSecond / 1000;
  }
};

struct FakeSources {
  FakeMachine* m;

  bool QueryPerformanceFrequency(std::int64_t& f) const {
    f = m->hasHighRes ? m->frequency : 0;
    return m->hasHighRes;
  }
  void QueryPerformanceCounter(std::int64_t& c) const {
    ++m->counterReads;
    c = m->counter;
  }
  std::uint32_t GetTickCount() const {
    ++m->tickReads;
    return m->ticks;
  }
  void Sleep(std::int32_t ms) const {
    m->sleeps.push_back(ms);
    m->AdvanceMs(ms);
  }
  std::int64_t ReadTimeStampCounter() const {
    ++m->tscReads;
    const std::int64_t value = m->tsc;
    m->tsc += m->tscPerRead;
    return value;
  }
};

using Watch = TStopWatchT<FakeSources>;

class StopWatchTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  Watch MakeWatch() { return Watch(FakeSources{&machine}); }
};

void ExpectReadingsCleared(const Watch& w) {
  EXPECT_EQ(w.startCount(), -1);
  EXPECT_EQ(w.stopCount(), -1);
  EXPECT_EQ(w.elapsedTime(), -1.0L);
  EXPECT_EQ(w.startValue(), -1.0L);
}

TEST_F(StopWatchTest, NewStopWatchHoldsMarkersAndTakesNoReading) {
  Watch w = MakeWatch();
  ExpectReadingsCleared(w);
  EXPECT_EQ(w.cpuSpeed(), -1.0L);
  EXPECT_EQ(w.frequency(), 1'000'000);
  EXPECT_TRUE(w.hasHighRes());
  EXPECT_FALSE(w.calibrated());
  EXPECT_EQ(w.timerSource(), tsPerformanceCounter);
  EXPECT_EQ(w.tscOverhead(), 0);
  EXPECT_EQ(w.calibrationMs(), 1000);
  EXPECT_EQ(machine.Readings(), 0);
  EXPECT_TRUE(machine.sleeps.empty());
}

TEST_F(StopWatchTest, FirstGetCpuSpeedCalibratesOnceAndForceMeasuresAgain) {
  machine.tscPerRead = 40;
  machine.counter = 7'000;
  Watch w = MakeWatch();

  const long double speed = w.GetCpuSpeed(false);
  ASSERT_EQ(machine.sleeps, std::vector<std::int32_t>{1000});
  // t0 is read before the wait, t1 after it, so one read's cost lies inside the span.
  EXPECT_EQ(speed, 3'000'000'040.0L);
  EXPECT_EQ(w.elapsedTime(), 1.0L);
  EXPECT_EQ(w.startCount(), 7'000);
  EXPECT_EQ(w.stopCount(), 1'007'000);
  EXPECT_EQ(w.tscOverhead(), 40);
  EXPECT_TRUE(w.calibrated());

  EXPECT_EQ(w.GetCpuSpeed(false), speed);
  EXPECT_EQ(machine.sleeps.size(), 1u);

  machine.tscPerSecond = 2'000'000'000;
  EXPECT_EQ(w.GetCpuSpeed(true), 2'000'000'040.0L);
  EXPECT_EQ(w.cpuSpeed(), 2'000'000'040.0L);
  EXPECT_EQ(machine.sleeps.size(), 2u);
}

TEST_F(StopWatchTest, SelectingTheTimeStampCounterCalibratesOnlyTheFirstTime) {
  Watch w = MakeWatch();
  w.SetTimerSource(tsTimeStampCounter);
  EXPECT_EQ(machine.sleeps.size(), 1u);
  EXPECT_GT(w.cpuSpeed(), 0.0L);
  ExpectReadingsCleared(w);

  w.Start();
  w.SetTimerSource(tsTimeStampCounter);
  EXPECT_EQ(machine.sleeps.size(), 1u);
  ExpectReadingsCleared(w);  // selecting the same source again still clears the readings
}

TEST_F(StopWatchTest, WithoutHighResCounterPerformanceCounterIsRefusedAndTickCountWorks) {
  machine.hasHighRes = false;
  Watch w = MakeWatch();
  w.SetTimerSource(tsTickCount);
  machine.ticks = 500;
  w.Start();

  try {
    w.SetTimerSource(tsPerformanceCounter);
    FAIL() << "expected EHiResNotAvailable";
  } catch (const EHiResNotAvailable& e) {
    EXPECT_STREQ(e.what(), "High resolution timer is not available");
  }
  EXPECT_EQ(w.timerSource(), tsTickCount);
  EXPECT_EQ(w.startCount(), 500);
  EXPECT_EQ(w.startValue(), 500.0L);

  // Calibration now measures against the tick count.
  machine.tscPerSecond = 1'000'000;
  EXPECT_EQ(w.GetCpuSpeed(true), 1'000'000.0L);
  EXPECT_EQ(machine.counterReads, 0);
}

TEST_F(StopWatchTest, ElapsedReadsOnceAndWritesNothingStopStoresAndMeasuresFromTheSameStart) {
  Watch w = MakeWatch();
  w.SetTimerSource(tsPerformanceCounter);
  machine.counter = 5'000;
  w.Start();
  EXPECT_EQ(w.startCount(), 5'000);
  EXPECT_EQ(w.startValue(), 5'000.0L);

  machine.counter += 250'000;
  int before = machine.Readings();
  EXPECT_EQ(w.Elapsed(), 0.25L);
  EXPECT_EQ(machine.Readings(), before + 1);
  machine.counter += 1;
  EXPECT_GE(w.Elapsed(), 0.25L);
  EXPECT_EQ(w.stopCount(), -1);
  EXPECT_EQ(w.elapsedTime(), -1.0L);

  machine.counter = 1'005'000;
  before = machine.Readings();
  EXPECT_EQ(w.Stop(), 1.0L);
  EXPECT_EQ(machine.Readings(), before + 1);
  EXPECT_EQ(w.stopCount(), 1'005'000);
  EXPECT_EQ(w.elapsedTime(), 1.0L);

  machine.counter += 500'000;
  EXPECT_EQ(w.Elapsed(), 1.5L);      // after Stop, still from the start reading
  EXPECT_EQ(w.elapsedTime(), 1.0L);  // unchanged until the next Stop
  EXPECT_EQ(w.Stop(), 1.5L);
  EXPECT_EQ(w.elapsedTime(), 1.5L);
}

TEST_F(StopWatchTest, TimeStampIntervalsSubtractTheReadCostAndMayComeOutNegative) {
  machine.tscPerRead = 100;
  Watch w = MakeWatch();
  w.SetTimerSource(tsTimeStampCounter);
  const long double rate = w.cpuSpeed();

  w.Start();
  // Back to back: 100 ticks between the reads, the overhead measured at calibration.
  EXPECT_EQ(w.Stop(), 0.0L);

  machine.tscPerRead = 10;  // cheaper now than at calibration
  w.Start();
  EXPECT_LT(w.Stop(), 0.0L);
  EXPECT_EQ(w.elapsedTime(), -90.0L / rate);
}

TEST_F(StopWatchTest, TickCountGivesWholeMillisecondsAcrossTheThirtyTwoBitWrap) {
  Watch w = MakeWatch();
  w.SetTimerSource(tsTickCount);
  machine.ticks = 0xFFFFFF00u;
  w.Start();
  EXPECT_EQ(w.Stop(), 0.0L);

  machine.ticks += 0x200u;  // wraps past zero
  EXPECT_EQ(w.Stop(), 0.512L);
}

TEST_F(StopWatchTest, StopAndElapsedBeforeStartMeasureFromTheMarker) {
  Watch w = MakeWatch();
  w.SetTimerSource(tsPerformanceCounter);
  machine.counter = 999'999;
  EXPECT_EQ(w.Elapsed(), 1.0L);
  EXPECT_EQ(w.Stop(), 1.0L);
}

TEST_F(StopWatchTest, SourceOutsideTheEnumerationTakesNoReading) {
  Watch w = MakeWatch();
  machine.counter = 42;
  w.SetTimerSource(tsPerformanceCounter);
  w.Start();
  w.Stop();
  w.SetTimerSource(static_cast<TTimerSource>(7));
  const int before = machine.Readings();

  w.Start();
  EXPECT_EQ(w.stopCount(), -1);
  EXPECT_EQ(w.elapsedTime(), -1.0L);
  EXPECT_EQ(w.startValue(), static_cast<long double>(w.startCount()));
  EXPECT_EQ(w.Stop(), -1.0L);
  EXPECT_EQ(w.Elapsed(), -1.0L);
  EXPECT_EQ(machine.Readings(), before);
}

TEST_F(StopWatchTest, StartValueHoldsEverySixtyFourBitReadingExactly) {
  Watch w = MakeWatch();
  w.SetTimerSource(tsPerformanceCounter);
  machine.counter = (std::int64_t{1} << 62) + 1;  // needs all 63 bits of significand
  w.Start();
  EXPECT_EQ(static_cast<std::int64_t>(w.startValue()), machine.counter);
}

TEST_F(StopWatchTest, ZeroDivisorsGiveInfinityOrNaNAndZeroCalibrationDoesNotWait) {
  machine.hasHighRes = false;
  Watch w = MakeWatch();  // never selected: still on the absent performance counter
  machine.counter = 10;
  EXPECT_TRUE(std::isinf(w.Elapsed()));
  machine.counter = -1;
  EXPECT_TRUE(std::isnan(w.Elapsed()));

  machine.hasHighRes = true;
  machine.tscPerRead = 5;
  Watch calibrated = MakeWatch();
  calibrated.SetCalibrationMs(0);
  EXPECT_TRUE(std::isinf(calibrated.GetCpuSpeed(false)));
  calibrated.SetCalibrationMs(-5);
  calibrated.GetCpuSpeed(true);
  EXPECT_TRUE(machine.sleeps.empty());
}

// A machine whose counter runs at a rate of the system's, as AArch64's generic timer does: the
// rate is stated by the hardware, and the processor's cycles are counted through the wait.
struct FakeGenericTimerSources : FakeSources {
  std::int64_t statedRate = 62'500'000;
  std::optional<std::uint64_t> cyclesPerMs = 2'400'000;
  std::vector<std::int32_t>* countingWaits = nullptr;

  std::int64_t StatedTimeStampCounterRate() const { return statedRate; }
  std::optional<std::uint64_t> CountProcessorCycles(std::int32_t ms) const {
    if (!cyclesPerMs) {
      return std::nullopt;
    }
    countingWaits->push_back(ms);
    if (ms <= 0) {
      return 0;
    }
    m->AdvanceMs(ms);
    return *cyclesPerMs * static_cast<std::uint64_t>(ms);
  }
};

class GenericTimerStopWatchTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  std::vector<std::int32_t> countingWaits;
  FakeGenericTimerSources sources{};

  void SetUp() override {
    machine.tscPerSecond = 62'514'052;  // what the wait measures: not quite the stated rate
    sources.m = &machine;
    sources.countingWaits = &countingWaits;
  }
  TStopWatchT<FakeGenericTimerSources> MakeWatch() {
    return TStopWatchT<FakeGenericTimerSources>(sources);
  }
};

TEST_F(GenericTimerStopWatchTest, TheWaitCountsCyclesTheClockIsTheirRateTheCounterKeepsItsOwn) {
  auto w = MakeWatch();
  EXPECT_EQ(w.GetCpuSpeed(false), 2'400'000'000.0L);
  EXPECT_EQ(countingWaits, std::vector<std::int32_t>{1000});
  EXPECT_TRUE(machine.sleeps.empty());  // the wait was spent counting, not sleeping
  EXPECT_EQ(w.elapsedTime(), 1.0L);
  EXPECT_EQ(w.processorClock(), 2'400'000'000.0L);
  EXPECT_EQ(w.cpuSpeed(), 62'500'000.0L);  // the stated rate, not the measured one

  // The counter's intervals are read at its own rate, not at the processor's clock.
  w.SetTimerSource(tsTimeStampCounter);
  EXPECT_EQ(countingWaits.size(), 1u);  // calibrated already
  w.Start();
  machine.tsc += 31'250'000;
  EXPECT_EQ(w.Stop(), 0.5L);
}

TEST_F(GenericTimerStopWatchTest, UnstatedRateIsMeasuredAndUncountableCyclesFallBackToSleeping) {
  struct Case {
    const char* what;
    std::int64_t statedRate;
    std::optional<std::uint64_t> cyclesPerMs;
    long double counterRate, clock;
    std::size_t sleeps, countingWaits;
  };
  const Case cases[] = {
      {"firmware left the rate unset", 0, 1'800'000, 62'514'052.0L, 1'800'000'000.0L, 0, 1},
      {"cycles not countable: the clock is the counter's rate", 62'500'000, std::nullopt,
       62'500'000.0L, 62'500'000.0L, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.sleeps.clear();
    countingWaits.clear();
    sources.statedRate = c.statedRate;
    sources.cyclesPerMs = c.cyclesPerMs;
    auto w = MakeWatch();
    EXPECT_EQ(w.GetCpuSpeed(false), c.clock);
    EXPECT_EQ(w.cpuSpeed(), c.counterRate);
    EXPECT_EQ(machine.sleeps.size(), c.sleeps);
    EXPECT_EQ(countingWaits.size(), c.countingWaits);
  }
}

TEST_F(GenericTimerStopWatchTest, ZeroCalibrationCountsNothingAndDoesNotSleep) {
  auto w = MakeWatch();
  w.SetCalibrationMs(0);
  // No cycles over no time: not a number, and never the counter's rate passed off as the clock.
  EXPECT_TRUE(std::isnan(w.GetCpuSpeed(false)));
  EXPECT_EQ(w.cpuSpeed(), 62'500'000.0L);
  EXPECT_EQ(countingWaits, std::vector<std::int32_t>{0});
  EXPECT_TRUE(machine.sleeps.empty());
}

// The program's own stopwatch on the machine's clocks: readings move forward and a short
// calibration gives a positive rate. Nothing here depends on how fast the machine is.
TEST(SystemStopWatchTest, RealClocksMoveForward) {
  TStopWatch w;
  ASSERT_TRUE(w.hasHighRes());
  w.SetCalibrationMs(20);
  EXPECT_GT(w.GetCpuSpeed(false), 0.0L);
  w.SetTimerSource(tsPerformanceCounter);
  w.Start();
  const long double first = w.Elapsed();
  const long double second = w.Elapsed();
  EXPECT_GE(first, 0.0L);
  EXPECT_GE(second, first);
  EXPECT_GE(w.Stop(), second);
}

#ifndef _WIN32
// A clock call that fails, after writing rubbish where the reading goes.
int FailingClock(clockid_t, timespec* now) {
  now->tv_sec = 12345;
  now->tv_nsec = 678;
  errno = EINVAL;
  return -1;
}

TEST(TimeServicesTest, AFailedClockReadGivesZeroAndSaysSoOnce) {
  const auto realClock = plat::detail::ClockGetTime;
  plat::detail::ClockGetTime = FailingClock;
  testing::internal::CaptureStderr();
  std::int64_t count = 42;
  const bool read = plat::QueryPerformanceCounter(count);
  const std::uint32_t ticks = plat::GetTickCount();
  const std::string said = testing::internal::GetCapturedStderr();
  plat::detail::ClockGetTime = realClock;

  EXPECT_FALSE(read);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ticks, 0u);
  EXPECT_NE(said.find(": clock_gettime(CLOCK_MONOTONIC) failed: Invalid argument;"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // The real clock works again.
  EXPECT_TRUE(plat::QueryPerformanceCounter(count));
  EXPECT_GT(count, 0);
}
#else
// A counter call that fails, after writing rubbish where the reading goes.
bool FailingCounter(std::int64_t& count, int& error) {
  count = 12345;
  error = 87;  // ERROR_INVALID_PARAMETER
  return false;
}

// The counter used to fail silently here, and a run then took 0 for a measured time.
TEST(TimeServicesTest, AFailedCounterReadGivesZeroAndSaysSoOnce) {
  const auto realCounter = plat::detail::ReadCounter;
  plat::detail::ReadCounter = FailingCounter;
  testing::internal::CaptureStderr();
  std::int64_t count = 42;
  const bool read = plat::QueryPerformanceCounter(count);
  const bool readAgain = plat::QueryPerformanceCounter(count);
  const std::string said = testing::internal::GetCapturedStderr();
  plat::detail::ReadCounter = realCounter;

  EXPECT_FALSE(read);
  EXPECT_FALSE(readAgain);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(said.rfind("stopwatch_tests: QueryPerformanceCounter failed: ", 0), 0u) << said;
  EXPECT_NE(said.find("; times measured from now on are not valid\n"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // The real counter works again.
  EXPECT_TRUE(plat::QueryPerformanceCounter(count));
  EXPECT_GT(count, 0);
}
#endif

}  // namespace
