// The operating system's own text for one of its error codes.
#pragma once

#include <string>

namespace plat {

// The system's message for `error` (errno on POSIX systems, GetLastError codes on Windows), in
// UTF-8 and without a trailing line break or full stop.
std::string SystemErrorText(int error);

}  // namespace plat
