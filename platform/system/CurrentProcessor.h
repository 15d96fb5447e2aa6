// The logical processor the calling thread runs on at this moment, as the index that
// ProcessorTopology gives it. A worker reads it when it starts and when it ends, for the
// report: it costs a few nanoseconds (see bench/ProcessorNumberBench.cpp), nothing against a
// worker's interval.
#pragma once

namespace plat {

// -1 when the system cannot tell. The answer may be stale as soon as it is returned: an
// unpinned thread can move at any moment.
int CurrentProcessor();

}  // namespace plat
