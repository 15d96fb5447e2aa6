// What the console backend of the window layer adds: where a memo's lines go, and the message
// loop of a program without a window.
//
// On a console the form's controls hold their values without showing them, message boxes and
// error reports are written to standard error, and a memo's lines are handed to a sink.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace plat {

// Receives every line a memo appends; by default it is written to standard output.
void SetConsoleLinesSink(std::function<void(const std::string& line)> sink);

// Runs the workers' completions as they arrive and calls `tick` at least every `period`,
// until `tick` returns false.
void RunConsoleLoop(std::chrono::milliseconds period, const std::function<bool()>& tick);

// Receives the text of every error report and message box; by default it is written to
// standard error.
void SetConsoleReportSink(std::function<void(const std::string& text)> sink);

}  // namespace plat
