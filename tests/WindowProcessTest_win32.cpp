// The program itself as a separate process, driven from outside as a user or a test tool would:
// its window found by class, its Run button pressed, the window closed in the middle of a test
// with real workers computing.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "tests/support/GuiTestSupport_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program's path as the build gives it; under Wine a Unix path lies on drive Z:.
std::wstring ProgramPath() {
  std::wstring path;
  for (const char* c = THREADS_EXE_PATH; *c != '\0'; ++c) {
    path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  }
  return path.front() == L'\\' ? L"Z:" + path : path;
}

struct Found {
  DWORD processId;
  HWND window = nullptr;
};

// The program's visible main window, once its creation handler has run.
HWND FindMainWindow(DWORD processId) {
  Found found{processId};
  EnumWindows(
      [](HWND hwnd, LPARAM out) -> BOOL {
        auto* wanted = reinterpret_cast<Found*>(out);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t className[32] = L"";
        GetClassNameW(hwnd, className, 32);
        if (owner == wanted->processId && std::wstring(className) == L"TandrelForm" &&
            IsWindowVisible(hwnd)) {
          wanted->window = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

HWND FindChild(HWND parent, const wchar_t* className, int index) {
  HWND child = nullptr;
  for (int i = 0; i <= index; ++i) {
    child = FindWindowExW(parent, child, className, nullptr);
  }
  return child;
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) {
      return false;
    }
    Sleep(10);
  }
  return true;
}

TEST(WindowProcessTest, ClosingTheWindowMidTestEndsTheProcessWithinHalfASecond) {
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process))
      << "cannot start the program, error " << GetLastError();
  CloseHandle(process.hThread);

  HWND window = nullptr;
  // The start-up report calibrates the counter over one second first.
  EXPECT_TRUE(WaitFor([&] { return (window = FindMainWindow(process.dwProcessId)) != nullptr; },
                      std::chrono::seconds(30)));
  if (window != nullptr) {
    // The Run button is the first button; the results area is the multi-line edit.
    HWND run = FindChild(window, L"Button", 0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(gui_test::WideWindowText(run), L"&Run Threads");
    HWND results = nullptr;
    for (int i = 0; (results = FindChild(window, L"Edit", i)) != nullptr; ++i) {
      if (GetWindowLongPtrW(results, GWL_STYLE) & ES_MULTILINE) {
        break;
      }
    }
    ASSERT_NE(results, nullptr);
    EXPECT_NE(gui_test::WideWindowText(results).find(L"NOTICE: "), std::wstring::npos);

    SendMessageW(run, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(run); }, std::chrono::seconds(5)))
        << "the workers did not start";
    Sleep(200);  // both workers are computing now

    const auto closing = Clock::now();
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 5000), WAIT_OBJECT_0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing);
    EXPECT_LT(took.count(), 500) << "the process ended " << took.count() << " ms after closing";
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
}

}  // namespace
