// Standard output for a console program that must never lose output silently, never die of a
// closed pipe and never stay deaf to Ctrl-C or a termination request while a reader stalls.
#pragma once

#include <string_view>

namespace plat {

// Call once at start-up, before any file is opened. Ignores SIGPIPE, so that a reader that went
// away shows as a write error (EPIPE) instead of killing the program with its results unsaved;
// likewise SIGXFSZ, so that a file-size limit shows as EFBIG.
// When the program was started with standard output closed, a later open could reuse its
// descriptor and a file would receive our output: the descriptor is held by /dev/null, and
// every write then fails as writing to the closed stream would (EBADF).
void PrepareStandardOutput();

// Writes all of `data`, waiting for a slow reader, but gives up once an interrupt was
// requested and the reader takes no more. After the first failure nothing more is written:
// the stream is lost, and StandardOutputError keeps the reason. False when `data` was not
// written in full.
bool WriteStandardOutput(std::string_view data);

// Whether standard output is an interactive terminal (not a file, a pipe or NUL): what is
// written there is then shown to a person, not stored.
bool StandardOutputIsTerminal();

// The errno of the first failed write to standard output, 0 while none failed.
int StandardOutputError();

// At exit: flushes the C stream, checks the first error of all writes to standard output and
// closes it. Returns 0, or the errno that lost output.
int CloseStandardOutput();

namespace detail {
// Each system's part; the first failure and its consequences are kept by the functions above.
// Readies the system's standard output handle; false when the program was started without one.
bool PrepareStandardOutputHandle();
// Writes all of `data` to the handle. Returns 0, or the errno that stopped it (EINTR when an
// interrupt was requested and the reader took no more).
int WriteStandardOutputHandle(std::string_view data);
// The last step of CloseStandardOutput, once the C stream is flushed: whatever makes the
// system report a write it failed to keep. Returns 0 or an errno.
int FinishStandardOutput(bool startedClosed);
}  // namespace detail

}  // namespace plat
