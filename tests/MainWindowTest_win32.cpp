// The program's native window as Windows shows it: controls, frame, face, keys, the results
// area and message boxes, read back from the real windows with the system's own calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/ThSort.h"
#include "platform/system/MainThread.h"
#include "platform/window/Forms.h"
#include "tests/support/FakeTimeServices.h"
#include "tests/support/TypicalMachine.h"
#include "tests/support/WindowDriver.h"

// After the program's headers: windows.h defines names of theirs (the registry's root keys,
// ReadTimeStampCounter) as macros.
#include <windows.h>

#include "platform/system/Utf16_win32.h"
#include "platform/window/FormsPeers_win32.h"
#include "platform/window/MessageLoop_win32.h"
#include "tests/support/GuiTestSupport_win32.h"

namespace {

using gui_test::ControlHandle;
using gui_test::TBoxIcon;
using gui_test::TKey;
using gui_test::WindowText;

const char* const kTitle = "MIRELT Tandrel Threads Benchmark";

class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { gui_test::CreateWindowOnTypicalMachine(); }

  // Where a control stands in the form's client area.
  static RECT PlaceOf(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

  static std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    return plat::Narrow(name);
  }

  std::unique_ptr<gui_test::TWindowDriver> window = gui_test::MakeWindowDriver();
};

TEST_F(NativeWindowTest, ControlsStandWhereTheDescriptionPutsThemWithTheirStyles) {
  struct Expected {
    const char* name;
    const char* className;
    RECT place;
    const char* text;
    bool tabStop;
    DWORD styleBits;  // each of these is set
  };
  const Expected controls[] = {
      {"StartBtn", "Button", {48, 4, 123, 29}, "&Run Threads", true, BS_DEFPUSHBUTTON},
      {"edCount", "Edit", {288, 4, 329, 25}, "1", true, ES_AUTOHSCROLL},
      {"chkboxSort", "Button", {56, 41, 169, 58}, "Pi(15,000) Thread", true, BS_AUTOCHECKBOX},
      {"chkboxFib", "Button", {184, 41, 281, 58}, "Fib(n) thread, n=", true, BS_AUTOCHECKBOX},
      {"edN", "Edit", {288, 39, 321, 60}, "46", true, ES_AUTOHSCROLL},
      {"memoResults",
       "Edit",
       {0, 72, 382, 310},
       nullptr,
       true,
       ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL},
      {"Label1", "Static", {232, 9, 275, 22}, "Iterations", false, 0},
      {"Panel1", "TandrelPanel", {48, 33, 329, 66}, nullptr, false, 0},
  };
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.name);
    HWND hwnd = ControlHandle(c.name);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(ClassOf(hwnd), c.className);
    const RECT place = PlaceOf(hwnd);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);
    if (c.text != nullptr) {
      EXPECT_EQ(WindowText(hwnd), c.text);
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    EXPECT_EQ((style & WS_TABSTOP) != 0, c.tabStop);
    EXPECT_EQ(style & c.styleBits, c.styleBits);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
  }
  // The results area wraps: it scrolls neither its text nor itself sideways.
  const DWORD memoStyle =
      static_cast<DWORD>(GetWindowLongPtrW(ControlHandle("memoResults"), GWL_STYLE));
  EXPECT_EQ(memoStyle & (ES_AUTOHSCROLL | WS_HSCROLL), 0u);

  EXPECT_TRUE(window->Checked("chkboxSort"));
  EXPECT_TRUE(window->Checked("chkboxFib"));
  EXPECT_EQ(window->Focused(), "StartBtn");
}

TEST_F(NativeWindowTest, AFixedDialogFrameAroundTheClientAreaOpensCentred) {
  HWND main = plat::MainWindowHandle();
  EXPECT_EQ(WindowText(main), "Tandrel Thread Benchmark, Version v0.11");
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 382);
  EXPECT_EQ(client.bottom, 310);

  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // The system menu offers nothing the frame does not allow.
  HMENU menu = GetSystemMenu(main, FALSE);
  for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), static_cast<UINT>(-1)) << command;
  }
  EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));

  window->Show();
  RECT frame;
  GetWindowRect(main, &frame);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);
}

// Each caption measured in the font actually selected into its control, against the room the
// control leaves for text.
TEST_F(NativeWindowTest, TheFaceIsEightPointMsSansSerifAndNoCaptionIsClipped) {
  HDC dc = GetDC(nullptr);
  struct Caption {
    const char* name;
    int reserved;  // pixels of the control that text cannot use
  };
  // A push button keeps its 2-pixel frame and a 1-pixel focus margin on each side; a check box
  // its box and the gap after it.
  const int checkRoom = GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) + 1;
  const Caption captions[] = {
      {"StartBtn", 6}, {"chkboxSort", checkRoom}, {"chkboxFib", checkRoom}, {"Label1", 0}};
  for (const Caption& c : captions) {
    SCOPED_TRACE(c.name);
    HWND hwnd = ControlHandle(c.name);
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(plat::Narrow(face), "MS Sans Serif");
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 11);  // 8 points at 96 dpi

    std::wstring text = plat::Widen(WindowText(hwnd));
    std::erase(text, L'&');
    SIZE extent;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_LE(extent.cx, client.right - c.reserved) << plat::Narrow(text);
    EXPECT_LE(extent.cy, client.bottom);
  }
  ReleaseDC(nullptr, dc);
}

// The window at `dpi` dots per inch: its client area and every control's place scaled from the
// 96-dpi description (±1 pixel of rounding), the font 8 points at that resolution, and every
// caption, measured in its control's own font, within the room the control leaves for text.
// Prints the captions' widths against their room.
void ExpectLaidOutFor(UINT dpi) {
  SCOPED_TRACE(std::to_string(dpi) + " dpi");
  const auto scaled = [dpi](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
  const auto withinOne = [](int actual, int expected) { return std::abs(actual - expected) <= 1; };
  HWND main = plat::MainWindowHandle();
  RECT client;
  GetClientRect(main, &client);
  EXPECT_PRED2(withinOne, client.right, scaled(382));
  EXPECT_PRED2(withinOne, client.bottom, scaled(310));

  struct Place {
    const char* name;
    RECT at96;
  };
  const Place places[] = {
      {"StartBtn", {48, 4, 123, 29}},    {"edCount", {288, 4, 329, 25}},
      {"chkboxSort", {56, 41, 169, 58}}, {"chkboxFib", {184, 41, 281, 58}},
      {"edN", {288, 39, 321, 60}},       {"memoResults", {0, 72, 382, 310}},
      {"Label1", {232, 9, 275, 22}},     {"Panel1", {48, 33, 329, 66}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    RECT place;
    GetWindowRect(ControlHandle(p.name), &place);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_PRED2(withinOne, place.left, scaled(p.at96.left));
    EXPECT_PRED2(withinOne, place.top, scaled(p.at96.top));
    if (std::string(p.name) == "Label1") {
      // A label grows to hold its text where the face's bitmap sizes outgrow the scale.
      EXPECT_GE(place.right, scaled(p.at96.right) - 1);
      EXPECT_GE(place.bottom, scaled(p.at96.bottom) - 1);
    } else {
      EXPECT_PRED2(withinOne, place.right, scaled(p.at96.right));
      EXPECT_PRED2(withinOne, place.bottom, scaled(p.at96.bottom));
    }
  }

  // A push button keeps its frame and focus margin, a check box its box and the gap after it,
  // both measured in pixels of the system's resolution and scaled.
  HDC dc = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(dc, LOGPIXELSY);
  const int checkRoom = MulDiv(GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) + 1,
                               static_cast<int>(dpi), systemDpi);
  const std::pair<const char*, int> captions[] = {
      {"StartBtn", scaled(6)}, {"chkboxSort", checkRoom}, {"chkboxFib", checkRoom}, {"Label1", 0}};
  std::string widths;
  for (const auto& [name, reserved] : captions) {
    SCOPED_TRACE(name);
    HWND hwnd = ControlHandle(name);
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, MulDiv(8, static_cast<int>(dpi), 72));
    std::wstring text = plat::Widen(WindowText(hwnd));
    std::erase(text, L'&');
    SIZE extent;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    RECT box;
    GetClientRect(hwnd, &box);
    EXPECT_LE(extent.cx, box.right - reserved) << plat::Narrow(text);
    EXPECT_LE(extent.cy, box.bottom);
    widths += " " + std::string(name) + " " + std::to_string(extent.cx) + "/" +
              std::to_string(box.right - reserved);
  }
  ReleaseDC(nullptr, dc);
  std::printf("captions at %u dpi (text/room px):%s\n", dpi, widths.c_str());
}

// Laid out for the screen's text size when it opens. scripts/test-windows.sh runs this again
// with the text size at 120 and 144 dpi and names it in TANDREL_TEST_DPI, so that a text size
// that did not take effect fails rather than passing at 96.
TEST_F(NativeWindowTest, TextSizeLayoutScalesEveryPlaceAndTheFont) {
  const UINT dpi = plat::WindowDpi(plat::MainWindowHandle());
  if (const char* expected = std::getenv("TANDREL_TEST_DPI")) {
    ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
  }
  ExpectLaidOutFor(dpi);
}

// Moved to a monitor of another resolution: the window is laid out again for it, and comes back
// to exactly its first layout when moved back.
TEST_F(NativeWindowTest, TextSizeChangeOfMonitorLaysTheWindowOutAgain) {
  HWND main = plat::MainWindowHandle();
  const UINT first = plat::WindowDpi(main);
  RECT before;
  GetWindowRect(main, &before);
  for (const UINT dpi : {144u, 120u, first}) {
    // The frame the system proposes keeps the window's corner; its size is the layout's to get
    // right.
    RECT proposed{before.left, before.top, before.left + 10, before.top + 10};
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&proposed));
    ExpectLaidOutFor(dpi);
  }
  RECT after;
  GetWindowRect(main, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(NativeWindowTest, TabAndShiftTabVisitTheControlsInTabOrder) {
  window->Show();
  const std::vector<std::string> order = {"StartBtn",  "edCount", "chkboxSort",
                                          "chkboxFib", "edN",     "memoResults"};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& next = order[(i + 1) % order.size()];
    window->PressKey(order[i].c_str(), TKey::Tab);
    EXPECT_EQ(window->Focused(), next) << "Tab from " << order[i];
  }
  // Tab selects an edit box's text, ready to be typed over, but never the results: one key
  // would replace them all.
  auto selection = [](const char* name) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(ControlHandle(name), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return std::make_pair(start, end);
  };
  window->PressKey("StartBtn", TKey::Tab);
  EXPECT_EQ(selection("edCount"), std::make_pair(DWORD{0}, DWORD{1}));
  window->PressKey("edN", TKey::Tab);
  const auto memoSelection = selection("memoResults");
  EXPECT_EQ(memoSelection.first, memoSelection.second);

  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& previous = order[(i + order.size() - 1) % order.size()];
    window->PressKey(order[i].c_str(), TKey::ShiftTab);
    EXPECT_EQ(window->Focused(), previous) << "Shift+Tab from " << order[i];
  }
}

TEST_F(NativeWindowTest, EnterAndAltRPressRunButEscAndEnterInTheResultsDoNot) {
  window->Show();
  int presses = 0;
  frmThreads->StartBtn->OnClick = [&presses](plat::TObject*) { ++presses; };

  window->PressKey("edCount", TKey::Enter);
  window->PressKey("edN", TKey::Enter);
  EXPECT_EQ(presses, 2);
  window->PressKey("edCount", TKey::AltR);
  window->PressKey("memoResults", TKey::AltR);
  EXPECT_EQ(presses, 4);

  const std::size_t lines = window->ResultLines().size();
  window->PressKey("memoResults", TKey::Enter);
  EXPECT_EQ(presses, 4);
  EXPECT_EQ(window->ResultLines().size(), lines + 1);  // a new line in the results instead

  // Esc closes nothing, wherever the focus is; nor does the program's loop end.
  window->PressKey("edCount", TKey::Escape);
  window->PressKey("memoResults", TKey::Escape);
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(plat::ProcessPendingMessages());

  // A disabled Run button is pressed neither way.
  frmThreads->StartBtn->SetEnabled(false);
  window->PressKey("edCount", TKey::Enter);
  window->PressKey("edCount", TKey::AltR);
  EXPECT_EQ(presses, 4);
}

TEST_F(NativeWindowTest, ResultsAreaKeepsItsScrollBarWrapsAndFollowsNewLines) {
  HWND memo = ControlHandle("memoResults");
  window->Show();
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(GetScrollBarInfo(memo, OBJID_VSCROLL, &bar));
  EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u) << "shown while the text fits";

  const LRESULT linesBefore = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  frmThreads->memoResults->Lines->Add(std::string(200, 'x'));
  EXPECT_GT(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), linesBefore + 1) << "a long line wraps";

  for (int i = 0; i < 40; ++i) {
    frmThreads->memoResults->Lines->Add("line " + std::to_string(i));
  }
  // A selection of the user's survives a new line, and the view still follows the end.
  SendMessageW(memo, EM_SETSEL, 0, 5);
  frmThreads->memoResults->Lines->Add("line 40");
  DWORD selStart = 0;
  DWORD selEnd = 0;
  SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 5u);
  ASSERT_TRUE(GetScrollBarInfo(memo, OBJID_VSCROLL, &bar));
  EXPECT_EQ(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
  // The last line is in view.
  const LRESULT lineCount = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  const LRESULT firstVisible = SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
  RECT client;
  GetClientRect(memo, &client);
  const auto lastCharPos =
      SendMessageW(memo, EM_POSFROMCHAR, SendMessageW(memo, EM_LINEINDEX, lineCount - 1, 0), 0);
  EXPECT_GT(firstVisible, 0);
  EXPECT_LT(static_cast<short>(HIWORD(lastCharPos)), client.bottom);
  EXPECT_EQ(window->ResultLines().back(), "line 40");
}

// Counts the drawings of one window, frame and client area, by standing in front of its
// procedure.
class TDrawCounter {
 public:
  explicit TDrawCounter(HWND hwnd)
      : hwnd_(hwnd),
        previous_(reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)))) {
    instance_ = this;
  }
  ~TDrawCounter() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    instance_ = nullptr;
  }
  int paints = 0;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      ++instance_->paints;
    }
    return CallWindowProcW(instance_->previous_, hwnd, message, wParam, lParam);
  }
  static TDrawCounter* instance_;
  HWND hwnd_;
  WNDPROC previous_;
};
TDrawCounter* TDrawCounter::instance_ = nullptr;

// Each completion handler adds a line. Drawing the scroll bar with every one cost 7-10 ms under
// Wine's themes, more than a short worker runs, so a test of short workers spent most of its
// time drawing. Lines added in quick succession cost about what they cost in a hidden window,
// and the last of them shows soon after.
TEST_F(NativeWindowTest, LinesAddedInQuickSuccessionAreDrawnTogether) {
  HWND memo = ControlHandle("memoResults");
  auto addLines = [&] {
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
      frmThreads->memoResults->Lines->Add("Fib(5) thread time (s), 0.00 s");
    }
    return std::chrono::steady_clock::now() - began;
  };
  const auto hidden = addLines();
  window->Show();
  ASSERT_TRUE(plat::ProcessPendingMessages());
  TDrawCounter draws(memo);
  const auto shown = addLines();
  EXPECT_LT(shown, 2 * hidden + std::chrono::milliseconds(50))
      << "hidden " << std::chrono::duration<double, std::milli>(hidden).count() << " ms, shown "
      << std::chrono::duration<double, std::milli>(shown).count() << " ms";

  // The lines not drawn yet are drawn by the window's loop within a fraction of a second,
  // and scrolled to the end.
  const int drawnWhileAdding = draws.paints;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (draws.paints == drawnWhileAdding && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(plat::ProcessPendingMessages());
    Sleep(10);
  }
  EXPECT_GT(draws.paints, drawnWhileAdding);
  RECT pending{};
  EXPECT_FALSE(GetUpdateRect(memo, &pending, FALSE)) << "nothing left to draw";
  const LRESULT lineCount = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  RECT client;
  GetClientRect(memo, &client);
  const auto lastLine =
      SendMessageW(memo, EM_POSFROMCHAR, SendMessageW(memo, EM_LINEINDEX, lineCount - 1, 0), 0);
  EXPECT_LT(static_cast<short>(HIWORD(lastLine)), client.bottom);
}

// Where the lines are drawn matters as much as how often: a draw left to the timer came while
// the next short worker ran, and the completion waited behind it, inside the worker's timed
// interval. A line arriving as fast as the workers end draws the memo itself, in its handler,
// once the next line is not expected before the 100 ms are over (twice the last gap), but not
// within 50 ms of the last drawing; a burst of lines, and lines that keep coming, leave it to
// the timer or to a later line. The memo's clock is the test's, so every case is decided by
// the times given here.
TEST_F(NativeWindowTest, ALineDrawsTheWaitingLinesItselfWhenTheNextIsNotExpectedInTime) {
  HWND memo = ControlHandle("memoResults");
  window->Show();
  ASSERT_TRUE(plat::ProcessPendingMessages());
  plat::TControl::Peer& peer = frmThreads->memoResults->peer();
  // Later than anything the system's clock gave the memo before.
  constexpr ULONGLONG kStartMs = 1000000000;
  static ULONGLONG nowMs;  // outlives the test: the memo keeps the clock
  nowMs = kStartMs;
  peer.clockUs = [] { return nowMs * 1000; };
  TDrawCounter draws(memo);
  // Each line: its time in ms, and whether adding it draws the memo before returning.
  const std::vector<std::pair<ULONGLONG, bool>> table = {
      {0, true},  // long after the last drawing
      // Short workers: a line every 10 ms. At 80, 80 + 2 x 10 reaches 100 ms since the
      // drawing: the next line would come after the timer.
      {10, false},
      {20, false},
      {30, false},
      {40, false},
      {50, false},
      {60, false},
      {70, false},
      {80, true},
      {80, false},   // a burst: a gap of nothing foretells the next line at once
      {100, false},  // 20 + 2 x 20 < 100
      {140, true},   // 60 + 2 x 40 = 140: drawn now rather than by the timer at 180
      {300, true},   // long after: drawn at once, as every line of a slow test is
      {340, false},  // 40 + 2 x 40 >= 100, but never drawn twice within 50 ms
      {380, true},   // 80 + 2 x 40 >= 100
      {381, false},  // left to the timer, which draws it by 480 at the latest
  };
  for (const auto& [atMs, drawnAtOnce] : table) {
    nowMs = kStartMs + atMs;
    const int before = draws.paints;
    frmThreads->memoResults->Lines->Add("Fib(5) thread time (s), 0.00 s");
    EXPECT_EQ(draws.paints > before, drawnAtOnce) << "the line at " << atMs << " ms";
    EXPECT_EQ(peer.linesWaiting, !drawnAtOnce) << "the line at " << atMs << " ms";
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(memo, &pending, FALSE)) << "the line at " << atMs << " ms";
  }
  // A line left waiting is still drawn by the timer, without another line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (peer.linesWaiting && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(plat::ProcessPendingMessages());
    Sleep(10);
  }
  EXPECT_FALSE(peer.linesWaiting);
}

// Run is disabled as a test launches its first workers. What that changes on screen (the
// button greyed, the focus drawn on the next control) is drawn before the launch: left to the
// message loop, it was drawn inside the first worker's timed interval.
TEST_F(NativeWindowTest, DisablingRunLeavesNothingForTheMessageLoopToDraw) {
  window->Show();
  ASSERT_TRUE(plat::ProcessPendingMessages());
  ASSERT_EQ(window->Focused(), "StartBtn");
  ASSERT_EQ(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT, 0u);
  frmThreads->StartBtn->SetEnabled(false);
  EXPECT_NE(window->Focused(), "StartBtn");
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT, 0u) << "a paint waits in the queue";
  for (const char* name : {"StartBtn", "edCount"}) {
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(ControlHandle(name), &pending, FALSE)) << name;
  }
  frmThreads->StartBtn->SetEnabled(true);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT, 0u) << "a paint waits in the queue";
}

TEST_F(NativeWindowTest, LinesAddAppendsWholeLinesIncludingAnEmptyFirstOne) {
  fake_time::Reset();
  fake_time::Current().hasHighRes = false;  // leaves the results area empty
  plat::Application->CreateForm(frmThreads);
  ASSERT_TRUE(window->ResultLines().empty());
  frmThreads->memoResults->Lines->Add("");
  frmThreads->memoResults->Lines->Add("**** Test Starts ****");
  frmThreads->memoResults->Lines->Add("");
  EXPECT_EQ(window->ResultLines(), (std::vector<std::string>{"", "**** Test Starts ****", ""}));
  // The report of the missing counter came in an error box before the window showed.
  ASSERT_EQ(window->Boxes().size(), 1u);
  EXPECT_EQ(window->Boxes()[0].text, "High resolution timer is not available.");
  EXPECT_EQ(window->Boxes()[0].icon, TBoxIcon::Error);
}

TEST_F(NativeWindowTest, MessageBoxesAreTitledWithTheApplicationAndModalToTheWindow) {
  window->Show();
  plat::ShowMessage("You need to select at least one thread.");
  plat::Application->HandleException(plat::Exception("Disk full"));
  const std::vector<gui_test::TBoxSeen> boxes = window->Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, kTitle);
  EXPECT_EQ(boxes[0].text, "You need to select at least one thread.");
  EXPECT_EQ(boxes[0].icon, TBoxIcon::None);
  EXPECT_TRUE(boxes[0].modalToMainWindow);
  EXPECT_EQ(boxes[1].title, kTitle);
  EXPECT_EQ(boxes[1].text, "Disk full.");
  EXPECT_EQ(boxes[1].icon, TBoxIcon::Error);
  EXPECT_TRUE(boxes[1].modalToMainWindow);
  EXPECT_TRUE(IsWindowEnabled(plat::MainWindowHandle())) << "usable again once answered";
}

// A worker's completion is a message: the main thread, asleep waiting for messages only, wakes
// for it and runs the call while the worker waits.
TEST_F(NativeWindowTest, ACompletionWakesTheMainThreadThroughItsMessageQueue) {
  plat::ProcessPendingMessages();
  const DWORD mainThread = GetCurrentThreadId();
  std::atomic<DWORD> ranOn{0};
  std::atomic<bool> delivered{false};
  std::thread worker([&] { delivered = plat::Synchronize([&] { ranOn = GetCurrentThreadId(); }); });
  const DWORD woken = MsgWaitForMultipleObjectsEx(0, nullptr, 10000, QS_POSTMESSAGE, 0);
  EXPECT_EQ(woken, WAIT_OBJECT_0) << "no message woke the main thread";
  window->ServeEventsUntil([&] { return ranOn != 0; }, std::chrono::seconds(10));
  worker.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(ranOn, mainThread);
}

}  // namespace
