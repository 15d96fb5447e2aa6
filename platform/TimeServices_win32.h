// The system call behind the Win32 high-resolution counter, replaceable so that tests can make
// it fail: a counter that fails cannot be provoked on a real system.
#pragma once

#include <windows.h>

namespace plat::detail {

extern BOOL(WINAPI* QueryCounter)(LARGE_INTEGER* count);

}  // namespace plat::detail
