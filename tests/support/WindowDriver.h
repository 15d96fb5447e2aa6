// The program's window as a test drives it: through the real controls of whichever window
// backend the test program links (Qt offscreen, or native Win32 under Wine), so one test plays
// the same scripts through every backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui_test {

enum class TKey : std::uint8_t { Enter, Escape, Tab, ShiftTab, AltR };
enum class TBoxIcon : std::uint8_t { None, Error };

// A modal message box as the driver found and answered it.
struct TBoxSeen {
  std::string title;
  std::string text;
  TBoxIcon icon;
  bool modalToMainWindow;  // owned by the main window, which takes no input while it shows
};

// Controls are named as the program names them ("StartBtn", "edCount", ...). While a driver
// lives, every modal message box that opens is recorded and answered with OK: a box opened by
// a click would otherwise block the test for ever.
class TWindowDriver {
 public:
  virtual ~TWindowDriver() = default;

  virtual std::string Text(const char* control) = 0;
  virtual void SetText(const char* control, const std::string& text) = 0;
  // Clicks the check box when its tick differs.
  virtual void SetChecked(const char* control, bool checked) = 0;
  virtual bool Checked(const char* control) = 0;
  // A mouse click as the control receives it, with what follows it handled.
  virtual void Click(const char* control) = 0;
  virtual bool Enabled(const char* control) = 0;
  // Gives `control` the focus, then sends it the key through the window's message handling.
  virtual void PressKey(const char* control, TKey key) = 0;
  // The control that has the keyboard focus, or "" when none of the window's has it.
  virtual std::string Focused() = 0;
  // The lines of the results area as the user sees them.
  virtual std::vector<std::string> ResultLines() = 0;

  // Shows the main window as the program does and waits until it is on screen.
  virtual void Show() = 0;
  virtual bool Visible() = 0;
  // Closes the window as its close box does.
  virtual void Close() = 0;

  // Handles the window's events for `duration`.
  virtual void ServeEventsFor(std::chrono::milliseconds duration) = 0;
  // Handles events until `done` holds or `limit` has passed; returns `done()`.
  virtual bool ServeEventsUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) = 0;

  virtual std::vector<TBoxSeen> Boxes() = 0;
};

// A driver for the main window of the backend this test program is linked with.
std::unique_ptr<TWindowDriver> MakeWindowDriver();

}  // namespace gui_test
