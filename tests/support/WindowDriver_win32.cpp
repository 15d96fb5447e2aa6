// The test driver on the Win32 backend: controls driven with the messages the system sends
// them (BM_CLICK, WM_SETTEXT, keys posted and run through the program's own message loop) and
// read back with WM_GETTEXT. A thread timer answers message boxes from inside their modal loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/system/Utf16_win32.h"
#include "platform/window/FormsPeers_win32.h"
#include "platform/window/MessageLoop_win32.h"
#include "tests/support/GuiTestSupport_win32.h"
#include "tests/support/WindowDriver.h"

namespace gui_test {

HWND ControlHandle(const char* name) {
  const plat::TForm* form = plat::Application->MainForm();
  HWND hwnd = form != nullptr ? plat::FindControl(*form, name) : nullptr;
  if (hwnd == nullptr) {
    ADD_FAILURE() << "no control named " << name;
  }
  return hwnd;
}

std::string WindowText(HWND hwnd) {
  return plat::Narrow(WideWindowText(hwnd));
}

namespace {

std::string ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return plat::Narrow(name);
}

// Records and answers every message box of this thread that is on screen.
class TBoxAnswerer {
 public:
  TBoxAnswerer() {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 5, &TBoxAnswerer::Tick);
  }
  ~TBoxAnswerer() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  TBoxAnswerer(const TBoxAnswerer&) = delete;
  TBoxAnswerer& operator=(const TBoxAnswerer&) = delete;

  std::vector<TBoxSeen> boxes;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr) {
      EnumThreadWindows(GetCurrentThreadId(), &TBoxAnswerer::Answer,
                        reinterpret_cast<LPARAM>(current_));
    }
  }

  static BOOL CALLBACK Answer(HWND hwnd, LPARAM self) {
    if (ClassOf(hwnd) != "#32770" || !IsWindowVisible(hwnd)) {
      return TRUE;
    }
    HWND main = plat::MainWindowHandle();
    TBoxSeen box{WindowText(hwnd), "", TBoxIcon::None,
                 main != nullptr && GetWindow(hwnd, GW_OWNER) == main && !IsWindowEnabled(main)};
    // The message is the static control with the id 0xFFFF; an icon shows in a static of
    // its own.
    if (HWND message = GetDlgItem(hwnd, 0xFFFF)) {
      box.text = WindowText(message);
    }
    EnumChildWindows(
        hwnd,
        [](HWND child, LPARAM out) -> BOOL {
          const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
          if (ClassOf(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
              IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            reinterpret_cast<TBoxSeen*>(out)->icon = TBoxIcon::Error;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&box));
    reinterpret_cast<TBoxAnswerer*>(self)->boxes.push_back(box);
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
  }

  static TBoxAnswerer* current_;
  UINT_PTR timer_ = 0;
};

TBoxAnswerer* TBoxAnswerer::current_ = nullptr;

// Key messages as the keyboard driver posts them: repeat count 1, the key's scan code, and
// for a key held with Alt the context bit.
LPARAM KeyData(UINT vk, bool up, bool alt) {
  LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, 0 /* MAPVK_VK_TO_VSC */)) << 16);
  if (alt) {
    data |= LPARAM(1) << 29;
  }
  if (up) {
    data |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  }
  return data;
}

class TWin32WindowDriver final : public TWindowDriver {
 public:
  std::string Text(const char* control) override { return WindowText(ControlHandle(control)); }
  void SetText(const char* control, const std::string& text) override {
    SendMessageW(ControlHandle(control), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(plat::Widen(text).c_str()));
  }
  void SetChecked(const char* control, bool checked) override {
    if (Checked(control) != checked) {
      Click(control);
    }
  }
  bool Checked(const char* control) override {
    return SendMessageW(ControlHandle(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void Click(const char* control) override {
    SendMessageW(ControlHandle(control), BM_CLICK, 0, 0);
    plat::ProcessPendingMessages();
  }
  bool Enabled(const char* control) override {
    return IsWindowEnabled(ControlHandle(control)) != FALSE;
  }
  void PressKey(const char* control, TKey key) override {
    HWND hwnd = ControlHandle(control);
    SetFocus(hwnd);
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE saved = keys[VK_SHIFT];
    UINT vk = 0;
    bool alt = false;
    switch (key) {
      case TKey::Enter:
        vk = VK_RETURN;
        break;
      case TKey::Escape:
        vk = VK_ESCAPE;
        break;
      case TKey::Tab:
      case TKey::ShiftTab:
        vk = VK_TAB;
        break;
      case TKey::AltR:
        vk = 'R';
        alt = true;
        break;
    }
    if (key == TKey::ShiftTab) {
      keys[VK_SHIFT] = 0x80;
      SetKeyboardState(keys);
    }
    PostMessageW(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(vk, false, alt));
    PostMessageW(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(vk, true, alt));
    plat::ProcessPendingMessages();
    keys[VK_SHIFT] = saved;
    SetKeyboardState(keys);
  }
  std::string Focused() override {
    HWND focus = GetFocus();
    for (const char* name : {"StartBtn", "edCount", "chkboxSort", "chkboxFib", "edN", "memoResults",
                             "Label1", "Panel1"}) {
      if (focus != nullptr && ControlHandle(name) == focus) {
        return name;
      }
    }
    return {};
  }
  std::vector<std::string> ResultLines() override {
    std::vector<std::string> lines;
    const std::string text = WindowText(ControlHandle("memoResults"));
    if (text.empty()) {
      return lines;
    }
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) {
        return lines;
      }
      start = end + 2;
    }
  }

  void Show() override {
    plat::Application->ShowMainForm();
    ASSERT_TRUE(ServeEventsUntil([] { return IsWindowVisible(plat::MainWindowHandle()) != FALSE; },
                                 std::chrono::seconds(5)));
  }
  bool Visible() override { return IsWindowVisible(plat::MainWindowHandle()) != FALSE; }
  void Close() override {
    PostMessageW(plat::MainWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    plat::ProcessPendingMessages();
  }

  void ServeEventsFor(std::chrono::milliseconds duration) override {
    ServeEventsUntil([] { return false; }, duration);
  }
  bool ServeEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    plat::ProcessPendingMessages();
    while (!done()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        break;
      }
      MsgWaitForMultipleObjectsEx(0, nullptr,
                                  static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      plat::ProcessPendingMessages();
    }
    return done();
  }

  std::vector<TBoxSeen> Boxes() override { return answerer_.boxes; }

 private:
  TBoxAnswerer answerer_;
};

}  // namespace

std::unique_ptr<TWindowDriver> MakeWindowDriver() {
  return std::make_unique<TWin32WindowDriver>();
}

}  // namespace gui_test
