// The application object, its error report and message boxes on Win32.
//
// Workers' completions reach the main thread as a message posted to a hidden message-only
// window: the main thread sleeps in GetMessageW until one arrives, and a message box's own
// loop delivers it too, so a completion never waits for a box to close.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/system/MainThread.h"
#include "platform/system/ProgramFacts.h"
#include "platform/system/SystemError.h"
#include "platform/system/Utf16_win32.h"
#include "platform/window/ApplicationBackend.h"
#include "platform/window/Forms.h"
#include "platform/window/FormsPeers_win32.h"
#include "platform/window/MessageLoop_win32.h"

namespace plat {

namespace {

TApplication theApplication;

constexpr UINT kRunQueuedCalls = WM_APP + 1;

HWND wakeWindow = nullptr;
std::map<UINT, HFONT> windowFonts;  // by resolution

LRESULT CALLBACK WakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunQueuedCalls) {
    CheckSynchronize();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

[[noreturn]] void NoWindowSystem() {
  std::fprintf(stderr, "%s: cannot open a window: %s\n", kWindowProgramName,
               SystemErrorText(static_cast<int>(GetLastError())).c_str());
  std::exit(EXIT_FAILURE);
}

void CreateWakeWindow() {
  WNDCLASSEXW wake{};
  wake.cbSize = sizeof wake;
  wake.lpfnWndProc = WakeProc;
  wake.hInstance = GetModuleHandleW(nullptr);
  wake.lpszClassName = L"TandrelMainThreadWake";
  if (RegisterClassExW(&wake) == 0) {
    NoWindowSystem();
  }
  wakeWindow = CreateWindowExW(0, wake.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wake.hInstance, nullptr);
  if (wakeWindow == nullptr) {
    NoWindowSystem();
  }
}

// 8-point "MS Sans Serif": 11 pixels high at 96 dpi, the size the layout was made for, 13 at
// 120 and 16 at 144, sizes the face holds as bitmaps.
HFONT CreateWindowFont(UINT dpi) {
  const int height = -MulDiv(8, static_cast<int>(dpi), 72);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

int ShowBox(const std::string& text, UINT icon) {
  return MessageBoxW(MainWindowHandle(), Widen(text).c_str(), Widen(Application->Title).c_str(),
                     MB_OK | icon);
}

}  // namespace

TApplication* Application = &theApplication;

HFONT WindowFont(UINT dpi) {
  HFONT& font = windowFonts[dpi];
  if (font == nullptr) {
    font = CreateWindowFont(dpi);
  }
  return font;
}

UINT WindowDpi(HWND hwnd) {
  // Looked up, not imported: Windows 7 and 8 lack it, and the program would not start there.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(
          GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr && hwnd != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi != 0) {
      return dpi;
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void backend::StartWindowSystem() {
  if (wakeWindow == nullptr) {
    CreateWakeWindow();
  }
}

void backend::WakeMainThread() {
  PostMessageW(wakeWindow, kRunQueuedCalls, 0, 0);
}

void backend::EndMessageLoop() {
  PostQuitMessage(0);
}

void TApplication::ShowMainForm() {
  HWND window = MainWindowHandle();
  if (window == nullptr) {
    return;
  }
  RECT frame;
  GetWindowRect(window, &frame);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);
}

int backend::RunMessageLoop() {
  MSG msg{};
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    DispatchWindowMessage(msg);
  }
  return got == 0 ? static_cast<int>(msg.wParam) : EXIT_FAILURE;
}

void backend::ShowErrorReport(const std::string& text) {
  ShowBox(text, MB_ICONERROR);
}

void ShowMessage(const std::string& text) {
  ShowBox(text, 0);
}

}  // namespace plat
