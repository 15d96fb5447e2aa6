// TStopWatch: wall-clock intervals over one of three time sources, the rate of the processor's
// time-stamp counter, and the processor's clock.
//
// The stopwatch is a template over its time sources so that tests can drive it with fake
// clocks while the program's own instance calls the system directly: Start, Stop and Elapsed
// make exactly one reading, allocate nothing and take no lock, and with the time-stamp source
// that reading is the counter's single read instruction (RDTSC on x86, MRS CNTVCT_EL0 on
// AArch64).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/system/Classes.h"
#include "platform/system/SysUtils.h"
#include "platform/system/TimeServices.h"
#include "platform/system/TimeStampCounter.h"

enum TTimerSource : std::uint8_t {
  tsPerformanceCounter = 0,
  tsTickCount = 1,
  tsTimeStampCounter = 2,
};

class EHiResNotAvailable : public plat::Exception {
 public:
  EHiResNotAvailable() : Exception("High resolution timer is not available") {}
};

using plat::ReadTimeStampCounter;

// The machine's clocks, as the program's stopwatch reads them.
struct TSystemTimeSources {
  static bool QueryPerformanceFrequency(std::int64_t& frequency) {
    return plat::QueryPerformanceFrequency(frequency);
  }
  // The result is not consulted: a failed read has already been reported on standard error by
  // the platform layer and reads as 0, and Start, Stop and Elapsed keep their one reading with
  // no branch inside the timed interval.
  static void QueryPerformanceCounter(std::int64_t& count) { plat::QueryPerformanceCounter(count); }
  static std::uint32_t GetTickCount() { return plat::GetTickCount(); }
  static void Sleep(std::int32_t milliseconds) { plat::Sleep(milliseconds); }
  static std::int64_t ReadTimeStampCounter() { return plat::ReadTimeStampCounter(); }
  static std::int64_t StatedTimeStampCounterRate() { return plat::StatedTimeStampCounterRate(); }
  static std::optional<std::uint64_t> CountProcessorCycles(std::int32_t milliseconds) {
    return plat::CountProcessorCycles(milliseconds);
  }
};

namespace stopwatch_detail {

// b - a in 64-bit two's complement: a counter that wrapped gives the right small difference.
inline std::int64_t WrappingDifference(std::int64_t b, std::int64_t a) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a));
}

// The tick count is 32 bits wide: an interval that spans one wrap would come out 2^32 ms short,
// so it is corrected when both ends are genuine tick readings.
inline std::int64_t TickDifference(std::int64_t to, std::int64_t from) {
  constexpr std::int64_t kTickRange = std::int64_t{1} << 32;
  std::int64_t span = WrappingDifference(to, from);
  const bool bothTicks = from >= 0 && from < kTickRange && to >= 0 && to < kTickRange;
  if (span < 0 && bothTicks) {
    span += kTickRange;
  }
  return span;
}

// ticks / perSecond in extended precision. A zero rate (no performance counter, or a
// calibration span that measured nothing) gives an infinity or NaN instead of a trap.
inline long double TicksToSeconds(std::int64_t ticks, long double perSecond) {
  if (perSecond == 0.0L) {
    if (ticks == 0) {
      return std::numeric_limits<long double>::quiet_NaN();
    }
    return ticks > 0 ? std::numeric_limits<long double>::infinity()
                     : -std::numeric_limits<long double>::infinity();
  }
  return static_cast<long double>(ticks) / perSecond;
}

inline long double RateOver(std::int64_t ticks, long double seconds) {
  if (seconds == 0.0L) {
    return TicksToSeconds(ticks, 0.0L);
  }
  return static_cast<long double>(ticks) / seconds;
}

}  // namespace stopwatch_detail

template <class TimeSources>
class TStopWatchT : public plat::TObject {
 public:
  explicit TStopWatchT(TimeSources sources = TimeSources{}) : sources_(sources) {
    HasHighRes = sources_.QueryPerformanceFrequency(Frequency);
    StartCount = -1;
    StopCount = -1;
    ElapsedTime = -1.0L;
    StartValue = -1.0L;
    Calibrated = false;
    CpuSpeed = -1.0L;
    ProcessorClock = -1.0L;
    SetCalibrationMs(1000);
  }

  void SetCalibrationMs(std::int32_t milliseconds) { CalibrationMs = milliseconds; }

  // Selects the source and clears the readings. The performance counter can only be chosen
  // where the system has one; the time-stamp counter is calibrated on its first selection.
  void SetTimerSource(TTimerSource source) {
    if (!HasHighRes && source == tsPerformanceCounter) {
      throw EHiResNotAvailable();
    }
    TimerSource = source;
    if (source == tsTimeStampCounter && !Calibrated) {
      Calibrate();
    }
    StartCount = -1;
    StopCount = -1;
    ElapsedTime = -1.0L;
    StartValue = -1.0L;
  }

  // Measures, over a wait of CalibrationMs timed by the performance counter (or the tick count
  // where there is none), the time-stamp counter's rate, the processor's clock and the cost of
  // one counter read.
  //
  // Where the counter ticks at the processor's clock (x86) the thread sleeps through the wait
  // and the counter's rate is the clock. Sleeping is sound because today's counters are
  // invariant: they tick at a fixed rate whether the core runs, idles or changes its clock. On
  // an old processor without an invariant counter the count slows or stops while the thread
  // sleeps, and the measured rate comes out far below the processor's clock.
  //
  // Where the counter runs at a rate of the system's (AArch64's generic timer) the sources count
  // the processor's cycles through the wait instead, and the clock is those cycles over the
  // wait. A counter whose rate the hardware states is read at that rate rather than measured.
  void Calibrate() {
    using namespace stopwatch_detail;
    const std::int64_t t0 = sources_.ReadTimeStampCounter();
    StartCount = ReferenceReading();
    std::optional<std::uint64_t> cycles;
    if constexpr (requires { sources_.CountProcessorCycles(CalibrationMs); }) {
      cycles = sources_.CountProcessorCycles(CalibrationMs > 0 ? CalibrationMs : 0);
    }
    if (!cycles && CalibrationMs > 0) {
      sources_.Sleep(CalibrationMs);
    }
    StopCount = ReferenceReading();
    ElapsedTime = HasHighRes ? TicksToSeconds(WrappingDifference(StopCount, StartCount),
                                              static_cast<long double>(Frequency))
                             : TicksToSeconds(TickDifference(StopCount, StartCount), 1000.0L);
    const std::int64_t t1 = sources_.ReadTimeStampCounter();
    std::int64_t statedRate = 0;
    if constexpr (requires { sources_.StatedTimeStampCounterRate(); }) {
      statedRate = sources_.StatedTimeStampCounterRate();
    }
    CpuSpeed = statedRate > 0 ? static_cast<long double>(statedRate)
                              : RateOver(WrappingDifference(t1, t0), ElapsedTime);
    // The cycles' count stays below 2^63 for a century of counting at 3 GHz.
    ProcessorClock = cycles ? RateOver(static_cast<std::int64_t>(*cycles), ElapsedTime) : CpuSpeed;
    const std::int64_t a = sources_.ReadTimeStampCounter();
    const std::int64_t b = sources_.ReadTimeStampCounter();
    TscOverhead = WrappingDifference(b, a);
    Calibrated = true;
  }

  // The processor's clock in Hz, measured now when forced or never measured before. Where the
  // time-stamp counter ticks at the processor's clock this is the counter's rate (cpuSpeed).
  long double GetCpuSpeed(bool force) {
    if (force || ProcessorClock == -1.0L) {
      Calibrate();
    }
    return ProcessorClock;
  }

  void Start() {
    std::int64_t now = 0;
    if (Read(now)) {
      StartCount = now;
    }
    StopCount = -1;
    ElapsedTime = -1.0L;
    StartValue = static_cast<long double>(StartCount);
  }

  // Seconds from the start reading to now, stored; a later Stop measures again from the start.
  long double Stop() {
    std::int64_t now = 0;
    if (!Read(now)) {
      return ElapsedTime;
    }
    StopCount = now;
    ElapsedTime = Interval(StartCount, StopCount);
    return ElapsedTime;
  }

  // Seconds from the start reading to now, without stopping and without writing any field.
  long double Elapsed() {
    std::int64_t now = 0;
    if (!Read(now)) {
      return -1.0L;
    }
    return Interval(StartCount, now);
  }

  // Read-only views of the state.
  std::int64_t startCount() const { return StartCount; }
  std::int64_t stopCount() const { return StopCount; }
  std::int64_t frequency() const { return Frequency; }
  long double cpuSpeed() const { return CpuSpeed; }  // the time-stamp counter's rate
  long double processorClock() const { return ProcessorClock; }
  long double elapsedTime() const { return ElapsedTime; }
  long double startValue() const { return StartValue; }
  TTimerSource timerSource() const { return TimerSource; }
  bool calibrated() const { return Calibrated; }
  bool hasHighRes() const { return HasHighRes; }
  std::int64_t tscOverhead() const { return TscOverhead; }
  std::int32_t calibrationMs() const { return CalibrationMs; }

 private:
  // One reading of the selected source; false for a value outside the enumeration.
  bool Read(std::int64_t& count) {
    switch (TimerSource) {
      case tsPerformanceCounter:
        sources_.QueryPerformanceCounter(count);
        return true;
      case tsTickCount:
        count = static_cast<std::int64_t>(sources_.GetTickCount());
        return true;
      case tsTimeStampCounter:
        count = sources_.ReadTimeStampCounter();
        return true;
    }
    return false;
  }

  std::int64_t ReferenceReading() {
    if (HasHighRes) {
      std::int64_t count = 0;
      sources_.QueryPerformanceCounter(count);
      return count;
    }
    return static_cast<std::int64_t>(sources_.GetTickCount());
  }

  long double Interval(std::int64_t from, std::int64_t to) const {
    using namespace stopwatch_detail;
    switch (TimerSource) {
      case tsPerformanceCounter:
        return TicksToSeconds(WrappingDifference(to, from), static_cast<long double>(Frequency));
      case tsTickCount:
        return TicksToSeconds(TickDifference(to, from), 1000.0L);
      case tsTimeStampCounter:
        return TicksToSeconds(WrappingDifference(WrappingDifference(to, from), TscOverhead),
                              CpuSpeed);
    }
    return -1.0L;
  }

  std::int64_t StartCount = -1;
  std::int64_t StopCount = -1;
  std::int64_t Frequency = 0;
  long double CpuSpeed = -1.0L;  // the time-stamp counter's rate, for its intervals
  long double ProcessorClock = -1.0L;
  long double ElapsedTime = -1.0L;
  long double StartValue = -1.0L;
  TTimerSource TimerSource = tsPerformanceCounter;
  bool Calibrated = false;
  bool HasHighRes = false;
  std::int64_t TscOverhead = 0;
  std::int32_t CalibrationMs = 1000;
  [[no_unique_address]] TimeSources sources_;
};

// The program's stopwatch, on the machine's own clocks.
using TStopWatch = TStopWatchT<TSystemTimeSources>;
