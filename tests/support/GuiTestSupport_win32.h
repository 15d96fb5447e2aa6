// Helpers for driving the real Win32 window in the test process, under Wine or Windows.
#pragma once

#include <windows.h>

#include <string>

namespace gui_test {

// The window of one of the main form's controls, by the name the program gives it.
HWND ControlHandle(const char* name);

// What the window shows as its text (WM_GETTEXT), as the system gives it. Needs nothing of the
// program: the tests that drive it as a separate process use it too.
inline std::wstring WideWindowText(HWND hwnd) {
  const auto length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied =
      SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

// The same in UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace gui_test
