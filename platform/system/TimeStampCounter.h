// The processor's free-running counter, read with a single instruction, and what the stopwatch
// needs to know about it.
//
// Each processor family has its own backend header, which platform/CMakeLists.txt chooses and
// the generated TimeStampCounterBackend.h includes. The backends are headers, not sources, so
// that a reading stays one inlined instruction inside the timed interval. Every backend defines,
// in namespace plat:
//
//   std::int64_t ReadTimeStampCounter();
//     The counter's current value. No fence surrounds the read: a serialising instruction costs
//     tens of cycles and the stopwatch subtracts the measured cost of a read anyway.
//     Out-of-order execution can therefore move the read by a few cycles, which is far below
//     what the benchmark resolves.
//
//   std::int64_t StatedTimeStampCounterRate();
//     The rate in Hz that the hardware states for the counter, or 0 where it states none (or
//     states nonsense) and the stopwatch must measure it.
//
//   std::optional<std::uint64_t> CountProcessorCycles(std::int32_t milliseconds);
//     Where the counter does not tick at the processor's clock: spends about `milliseconds`
//     running a chain of dependent additions, one per processor cycle, and returns how many
//     ran (none for zero milliseconds). Empty, at once, where the counter itself counts at the
//     processor's clock (or the cycles cannot be counted): the stopwatch then sleeps through its
//     calibration instead.
#pragma once

#include "platform/system/TimeStampCounterBackend.h"
