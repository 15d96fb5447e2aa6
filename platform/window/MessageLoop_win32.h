// The main thread's message loop on Win32, shared by the program and the window's tests.
#pragma once

#include <windows.h>

namespace plat {

// Hands one message on: a form's dialog keys (Tab, Shift+Tab, Enter, Esc, Alt+letter) go to
// the dialog manager, the rest is translated and dispatched.
void DispatchWindowMessage(MSG& msg);

// Processes every message queued so far. False once WM_QUIT was taken from the queue.
bool ProcessPendingMessages();

}  // namespace plat
