// A file read whole that the user named: a report to compare with, say. What is named may be
// anything, so only what can hold a document is read (a regular file, a pipe, standard input),
// and only up to a limit, and a read that waits for a pipe's writer gives way to Ctrl-C.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Reads all of the regular file, pipe or standard input ("-") at `path` into `text`, at most
// `limit` bytes. Returns an empty string on success; otherwise why not, without the path: the
// system's text ("No such file or directory", "Is a directory"), "not a regular file or a
// pipe" (a device such as /dev/zero, which never ends), "a pipe that nothing was written to"
// (a FIFO with no writer), "larger than 256 MiB, ...", or "interrupted" once an interrupt was
// requested while the read waited.
std::string ReadInputFile(const std::string& path, std::size_t limit, std::string& text);

namespace detail {
// The reason for a document over `limit`, the same on every system.
std::string TooLargeReason(std::size_t limit);
}  // namespace detail

}  // namespace plat
