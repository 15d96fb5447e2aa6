// What stands behind the window layer's classes on Win32. Only the Win32 backend and its tests
// include this.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Forms.h"

namespace plat {

struct TControl::Peer {
  HWND hwnd = nullptr;  // a child of the form's window, destroyed with it
  // Memo only: the one line it holds is empty, which an empty edit box cannot show.
  bool holdsEmptyFirstLine = false;
};

struct TForm::Peer {
  TForm* form = nullptr;
  HWND hwnd = nullptr;
  std::vector<std::pair<std::string, HWND>> named;  // every control, by its name
  std::vector<std::pair<int, HWND>> tabStops;       // tab order, control
  std::vector<HWND> backdrops;                      // panels, drawn behind the other controls
  std::vector<std::pair<int, TButton*>> buttons;    // control id, button
  int nextId = 100;  // below 100 lie IDOK, IDCANCEL and the other dialog commands
  int defaultId = 0;
  HWND focusWhenInactive = nullptr;
};

// The window font: 8-point "MS Sans Serif", made once by the application.
HFONT WindowFont();

// The class of a form's top-level window, registered on first use.
const wchar_t* FormWindowClass();

// Whether `hwnd` is a form's top-level window.
bool IsFormWindow(HWND hwnd);

// The window of the form's control named `name` (as the program names it), or null. Tests and
// accessibility tools find controls this way.
HWND FindControl(const TForm& form, const std::string& name);

// The top-level window of the main form, or null.
HWND MainWindowHandle();

}  // namespace plat
