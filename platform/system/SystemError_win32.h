// Windows only: the C library's errno for a GetLastError code, so that the reasons the file and
// output services give read like the POSIX ones ("No such file or directory", "No space left on
// device") whichever system the program runs on.
#pragma once

namespace plat {

// EIO for a code that has no closer errno.
int ErrnoOfSystemError(unsigned long error);

}  // namespace plat
