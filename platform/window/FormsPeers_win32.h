// What stands behind the window layer's classes on Win32. Only the Win32 backend and its tests
// include this.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Forms.h"

namespace plat {

struct TControl::Peer {
  HWND hwnd = nullptr;  // a child of the form's window, destroyed with it
  // Memo only: the one line it holds is empty, which an empty edit box cannot show.
  bool holdsEmptyFirstLine = false;
  // Memo only: when its lines were last drawn and when the last line was added (in
  // microseconds of `clockUs`), and whether lines added since the drawing wait for the
  // drawing timer.
  ULONGLONG linesDrawnAt = 0;
  ULONGLONG lineAddedAt = 0;
  bool linesWaiting = false;
  // The memo's clock in microseconds: the system's steady clock, or a test's.
  std::function<ULONGLONG()> clockUs = [] {
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
  };
};

// A control's place at 96 dpi, as the form's description gives it, from which its place at
// the window's resolution is worked out again whenever that changes.
struct TControlPlace {
  HWND hwnd = nullptr;
  RECT at96{};               // client coordinates at 96 dpi
  bool alignBottom = false;  // spans the client area's width along its bottom edge
  bool fitsText = false;     // a label: grows to hold its text where the font outgrows it
};

struct TForm::Peer {
  TForm* form = nullptr;
  HWND hwnd = nullptr;
  SIZE clientAt96{};  // the client area at 96 dpi
  UINT dpi = 96;      // the resolution the window is laid out for
  std::vector<TControlPlace> places;
  std::vector<std::pair<std::string, HWND>> named;  // every control, by its name
  std::vector<std::pair<int, HWND>> tabStops;       // tab order, control
  std::vector<HWND> backdrops;                      // panels, drawn behind the other controls
  std::vector<std::pair<int, TButton*>> buttons;    // control id, button
  int nextId = 100;  // below 100 lie IDOK, IDCANCEL and the other dialog commands
  int defaultId = 0;
  HWND focusWhenInactive = nullptr;
};

// The window font: 8-point "MS Sans Serif" at `dpi` dots per inch, made once per resolution
// by the application and kept until it ends.
HFONT WindowFont(UINT dpi);

// The resolution a window is drawn at: its monitor's for a program aware of each monitor's, the
// system's on systems older than Windows 10 1607.
UINT WindowDpi(HWND hwnd);

// `value` pixels at 96 dpi in pixels at `dpi`.
inline int ScaleForDpi(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), 96);
}

// Lays the form out for `dpi`: its client area, every control's place and the font.
void LayOutForm(TForm::Peer& form, UINT dpi);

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
