// What each window backend (Application_qt.cpp, Application_win32.cpp,
// Application_console.cpp) supplies to the application's steps that every backend shares
// (Application.cpp): starting the window system, waking the main thread, showing an error
// report, and running and ending the message loop.
#pragma once

#include <string>

namespace plat::backend {

// Connects to the window system, the first step of Initialize. Without one it says so in one
// line and ends the program with a failure status.
void StartWindowSystem();

// Makes the main thread run the queued completions soon; called from any thread.
void WakeMainThread();

// Processes messages until EndMessageLoop; the program's exit status.
int RunMessageLoop();

// Makes RunMessageLoop return.
void EndMessageLoop();

// Shows the text of an error report, titled with the application's title.
void ShowErrorReport(const std::string& text);

}  // namespace plat::backend
