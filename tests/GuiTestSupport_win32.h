// Helpers for driving the real Win32 window in the test process, under Wine or Windows.
#pragma once

#include <windows.h>

#include <string>

namespace gui_test {

// The window of one of the main form's controls, by the name the program gives it.
HWND ControlHandle(const char* name);

// What the window shows as its text (WM_GETTEXT), in UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace gui_test
