// Ctrl-C and termination requests, turned into a flag that the console runner polls so that
// it can stop its workers and end in an orderly way.
//
// Linux: SIGINT, SIGTERM and SIGHUP (the terminal went away). Windows: console control events,
// reported as SIGINT (Ctrl-C, Ctrl-Break) or SIGTERM (the console closing, log-off, shut-down).
//
// Only the first request is caught. A second one while the first is still pending ends the
// program at once, the way it would have ended without the handler, so that a program that
// hangs while stopping can still be killed from the keyboard. ClearInterrupt re-arms.
#pragma once

#include <string>

namespace plat {

// Catches Ctrl-C and termination requests from now on: instead of ending the program they set
// a flag the program polls. Calling it again is harmless.
void InstallInterruptHandler();

// True once an interrupt arrived.
bool InterruptRequested();

// The signal that arrived first (SIGINT, SIGTERM or SIGHUP; on Windows the console control event
// mapped to one of them), 0 if none.
int InterruptSignal();

// Records `signal` as the first request, exactly as the handler does when one arrives (tests of
// what the program does with an interrupt, on every system).
void RequestInterrupt(int signal);

// Back to "no interrupt", so that the next request is caught again (tests).
void ClearInterrupt();

// A half-written temporary file that a signal ending the program must not leave behind: on
// POSIX systems the handler of every signal that ends the program (a second request, SIGQUIT,
// or SIGHUP, SIGINT and SIGTERM where nothing else catches them) removes it first. Returns the
// guard to release once the file is renamed or removed; -1 when all guards are taken or the
// name is too long, and the file is then only removed in the ordinary way.
int GuardTemporaryFile(const std::string& path);
void ReleaseTemporaryFile(int guard);

}  // namespace plat
