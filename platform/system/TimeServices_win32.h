// The system call behind the Win32 high-resolution counter, replaceable so that tests can make
// it fail: a counter that fails cannot be provoked on a real system. Free of <windows.h>, whose
// macros (ReadTimeStampCounter among them) would rename the includer's own functions.
#pragma once

#include <cstdint>

namespace plat::detail {

// Reads the counter into `count`; false after a failure, with GetLastError's code in `error`.
extern bool (*ReadCounter)(std::int64_t& count, int& error);

}  // namespace plat::detail
