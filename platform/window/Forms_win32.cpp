// The window layer on native Win32 controls, created with the wide API.
//
// The form is a top-level window run like a dialog: the message loop hands keys to
// IsDialogMessageW, which asks this window for its default button (DM_GETDEFID) and for the
// next control (WM_NEXTDLGCTL). The dialog manager's tab order is the controls' Z order, so
// ApplyTabOrder arranges that order.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "platform/system/SysUtils.h"
#include "platform/system/SystemError.h"
#include "platform/system/Utf16_win32.h"
#include "platform/window/Forms.h"
#include "platform/window/FormsPeers_win32.h"

namespace plat {

namespace {

const wchar_t kFormClass[] = L"TandrelForm";
const wchar_t kPanelClass[] = L"TandrelPanel";

// The edit control's own procedure, under the memo's.
WNDPROC editProc = nullptr;

// Drawing the results after every new line would put a redrawing of the scroll bar into each
// completion handler, between one worker's end and the next one's start: 7-10 ms with Wine's
// themed bars, longer than a short worker. So a line is added unseen, and the memo is drawn
// about this often; lines never wait longer than this to show.
//
// Where the drawing happens matters as much. A timer that draws once the 100 ms are over
// fires while the next worker runs: its 10 ms or more (longer while the new thread starts
// beside it) fall into that worker's timed interval, as the completion waits behind the
// drawing. So a line draws the memo itself, in its completion's handler, outside any interval,
// when the next line is not expected before the 100 ms are over: at the pace lines come, twice
// the gap since the previous one. Lines that come every 5 ms are drawn about every 90 ms, each
// of a test of 60 ms workers; never more often than every 50 ms, the half. The timer remains
// for the last lines of a burst, which no line follows.
constexpr ULONGLONG kLinesDrawIntervalUs = 100000;
constexpr UINT_PTR kDrawLinesTimer = 1;

// Whether a line added `now` draws the memo at once rather than leave it to the timer.
// In microseconds: on Windows a short worker's iteration takes well under a millisecond.
bool DrawsAtOnce(const TControl::Peer& peer, ULONGLONG now) {
  const ULONGLONG sinceDrawn = now - peer.linesDrawnAt;
  const ULONGLONG nextLineExpected = sinceDrawn + 2 * (now - peer.lineAddedAt);
  return sinceDrawn >= kLinesDrawIntervalUs ||
         (sinceDrawn >= kLinesDrawIntervalUs / 2 && nextLineExpected >= kLinesDrawIntervalUs);
}

TControl::Peer* ControlPeerOf(HWND hwnd) {
  return reinterpret_cast<TControl::Peer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Draws the memo, frame and scroll bar included, before returning.
void DrawLines(TControl::Peer& peer) {
  KillTimer(peer.hwnd, kDrawLinesTimer);
  peer.linesWaiting = false;
  RedrawWindow(peer.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  // From the drawing's end: on a machine so busy that drawing takes longer than the interval,
  // the next line must not draw again at once, and every line after it.
  peer.linesDrawnAt = peer.clockUs();
}

// The memo keeps Enter (a new line) but gives up Esc to the dialog manager, which ignores it.
// A multi-line edit wants every key by default, and Esc in a multi-line edit inside a dialog
// posts WM_CLOSE to its parent, which would close the whole window. Nor is its text selected
// when Tab reaches it, as an edit's is: the next key typed would replace every result.
LRESULT CALLBACK MemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = CallWindowProcW(editProc, hwnd, message, wParam, lParam) & ~DLGC_HASSETSEL;
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_ESCAPE) {
      code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    }
    return code;
  }
  if (message == WM_TIMER && wParam == kDrawLinesTimer) {
    if (TControl::Peer* peer = ControlPeerOf(hwnd)) {
      DrawLines(*peer);
    }
    return 0;
  }
  return CallWindowProcW(editProc, hwnd, message, wParam, lParam);
}

// A raised frame; clicks pass through it to whatever lies beneath.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// A window that cannot be created (the desktop heap or the handle quota is exhausted).
[[noreturn]] void RaiseCreationError() {
  throw Exception("Cannot create a window: " + SystemErrorText(static_cast<int>(GetLastError())));
}

TForm::Peer* PeerOf(HWND hwnd) {
  return reinterpret_cast<TForm::Peer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Moves the focus as the dialog manager asks: to a given control, or to the next or previous
// tab stop. A single-line edit reached this way has its text selected, ready to be typed over.
void MoveFocus(HWND form, WPARAM wParam, LPARAM lParam) {
  HWND target = nullptr;
  if (LOWORD(lParam) != 0) {
    target = reinterpret_cast<HWND>(wParam);
  } else {
    target = GetNextDlgTabItem(form, GetFocus(), wParam != 0);
  }
  if (target == nullptr) {
    return;
  }
  SetFocus(target);
  wchar_t className[16] = L"";
  GetClassNameW(target, className, 16);
  const LONG_PTR style = GetWindowLongPtrW(target, GWL_STYLE);
  if (_wcsicmp(className, L"Edit") == 0 && (style & ES_MULTILINE) == 0) {
    SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

TButton* ButtonWithId(TForm::Peer& peer, int id) {
  for (const auto& [buttonId, button] : peer.buttons) {
    if (buttonId == id) {
      return button;
    }
  }
  return nullptr;
}

void Press(TButton* button) {
  // A disabled button is never pressed, however the command reached the window.
  if (button != nullptr && button->Enabled()) {
    Application->Dispatch(button->OnClick, button);
  }
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm::Peer* peer = PeerOf(hwnd);
  if (peer == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        Press(ButtonWithId(*peer, peer->defaultId));
      } else if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
        Press(ButtonWithId(*peer, LOWORD(wParam)));
      }
      // IDCANCEL (Esc) does nothing: the window closes only by its close box, the system
      // menu or Alt+F4.
      return 0;
    case DM_GETDEFID:
      return peer->defaultId != 0 ? MAKELRESULT(peer->defaultId, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL:
      MoveFocus(hwnd, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      // Focus comes back to the control that had it when the window was left.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) {
          peer->focusWhenInactive = focus;
        }
      } else if (peer->focusWhenInactive != nullptr && IsWindow(peer->focusWhenInactive)) {
        SetFocus(peer->focusWhenInactive);
      }
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another resolution, or its text size changed: the system
      // proposes a frame for the new resolution; the layout is made again from its 96-dpi
      // description, so that nothing drifts after moving back and forth.
      const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
      if (proposed != nullptr) {
        SetWindowPos(hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      LayOutForm(*peer, HIWORD(wParam));
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0) {
        RefreshFormatSettings();
      }
      return 0;
    case WM_CLOSE:
      // The window is hidden, not destroyed: the form and its controls live on until the
      // application releases the form.
      ShowWindow(hwnd, SW_HIDE);
      if (Application->MainForm() == peer->form) {
        Application->MainFormClosed();
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterClasses() {
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = kFormClass;
    // The program's icon, resource 1 of the executable (none in the test programs).
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&form);

    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
    return true;
  }();
  (void)registered;
}

// Where a control stands at `dpi`. Its edges are scaled, not its size, so that controls that
// line up at 96 dpi still line up.
RECT PlaceForDpi(const TForm::Peer& form, const TControlPlace& place, UINT dpi) {
  RECT at{ScaleForDpi(place.at96.left, dpi), ScaleForDpi(place.at96.top, dpi),
          ScaleForDpi(place.at96.right, dpi), ScaleForDpi(place.at96.bottom, dpi)};
  if (place.alignBottom) {
    const int height = ScaleForDpi(place.at96.bottom - place.at96.top, dpi);
    at = {0, ScaleForDpi(form.clientAt96.cy, dpi) - height, ScaleForDpi(form.clientAt96.cx, dpi),
          ScaleForDpi(form.clientAt96.cy, dpi)};
  }
  return at;
}

// Moves the control to its place at `dpi`. A label at 96 dpi is exactly as large as its text
// in the 8-point face; at other sizes the bitmap face's steps do not follow the scale ("Iterations"
// is 67 x 20 pixels at 144 dpi, its place 65 x 19), so a label grows to hold its text.
void PlaceControl(const TForm::Peer& form, const TControlPlace& place, UINT dpi, HFONT font) {
  RECT at = PlaceForDpi(form, place, dpi);
  if (place.fitsText) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(place.hwnd)) + 1, L'\0');
    const int length = GetWindowTextW(place.hwnd, text.data(), static_cast<int>(text.size()));
    HDC dc = GetDC(place.hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), std::max(length, 0), &extent);
    SelectObject(dc, old);
    ReleaseDC(place.hwnd, dc);
    at.right = std::max(at.right, at.left + static_cast<LONG>(extent.cx));
    at.bottom = std::max(at.bottom, at.top + static_cast<LONG>(extent.cy));
  }
  MoveWindow(place.hwnd, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
}

// Gives the window a client area of `width` x `height`, whatever its frame measures at its
// resolution.
void SizeClientArea(HWND hwnd, int width, int height) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    RECT frame;
    RECT client;
    GetWindowRect(hwnd, &frame);
    GetClientRect(hwnd, &client);
    if (client.right == width && client.bottom == height) {
      return;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, width + (frame.right - frame.left) - client.right,
                 height + (frame.bottom - frame.top) - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND CreateChild(TForm& owner, const TControlDesc& desc, const wchar_t* className, DWORD style,
                 DWORD exStyle, const std::string& text) {
  TForm::Peer& form = owner.peer();
  style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (desc.TabOrder >= 0) {
    style |= WS_TABSTOP;
  }
  const int id = form.nextId++;
  const TControlPlace place{
      nullptr, {desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height}, false};
  const RECT at = PlaceForDpi(form, place, form.dpi);
  HWND hwnd = CreateWindowExW(exStyle, className, Widen(text).c_str(), style, at.left, at.top,
                              at.right - at.left, at.bottom - at.top, form.hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) {
    RaiseCreationError();
  }
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(form.dpi)), FALSE);
  form.places.push_back({hwnd, place.at96, false});
  form.named.push_back({desc.Name, hwnd});
  if (desc.TabOrder >= 0) {
    form.tabStops.push_back({desc.TabOrder, hwnd});
  }
  return hwnd;
}

std::unique_ptr<TControl::Peer> MakePeer(HWND hwnd) {
  auto peer = std::make_unique<TControl::Peer>();
  peer->hwnd = hwnd;
  return peer;
}

std::string WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return Narrow(text);
}

}  // namespace

const wchar_t* FormWindowClass() {
  RegisterClasses();
  return kFormClass;
}

bool IsFormWindow(HWND hwnd) {
  wchar_t className[32] = L"";
  GetClassNameW(hwnd, className, 32);
  return std::wcscmp(className, kFormClass) == 0 && PeerOf(hwnd) != nullptr;
}

HWND FindControl(const TForm& form, const std::string& name) {
  for (const auto& [controlName, hwnd] : form.peer().named) {
    if (controlName == name) {
      return hwnd;
    }
  }
  return nullptr;
}

HWND MainWindowHandle() {
  TForm* form = Application->MainForm();
  return form != nullptr ? form->peer().hwnd : nullptr;
}

// ---- controls -------------------------------------------------------------------------------

TControl::TControl(std::string name, std::unique_ptr<Peer> peer)
    : name_(std::move(name)), peer_(std::move(peer)) {}

TControl::~TControl() = default;

TButton::TButton(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(CreateChild(owner, desc, L"BUTTON", BS_PUSHBUTTON, 0, desc.Caption))) {
  owner.peer().buttons.push_back({GetDlgCtrlID(peer().hwnd), this});
}

bool TButton::Enabled() const {
  return IsWindowEnabled(peer().hwnd) != FALSE;
}

void TButton::SetEnabled(bool enabled) {
  HWND hwnd = peer().hwnd;
  // A disabled control keeps the focus it had and takes no key: move it on first, so the
  // keyboard still reaches the window.
  if (!enabled && GetFocus() == hwnd) {
    SendMessageW(GetParent(hwnd), WM_NEXTDLGCTL, 0, FALSE);
  }
  if ((IsWindowEnabled(hwnd) != FALSE) == enabled) {
    return;
  }
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
  // Drawn now, the button and the control the focus moved to, rather than by the message loop
  // later: the program disables Run as it launches a test's first workers, and a paint left in
  // the queue would be drawn while the first worker's interval is timed.
  RedrawWindow(GetParent(hwnd), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TButton::SetDefault(bool isDefault) {
  HWND hwnd = peer().hwnd;
  TForm::Peer& form = *PeerOf(GetParent(hwnd));
  const int id = GetDlgCtrlID(hwnd);
  if (isDefault) {
    form.defaultId = id;
  } else if (form.defaultId == id) {
    form.defaultId = 0;
  }
  SendMessageW(hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

TEdit::TEdit(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name, MakePeer(CreateChild(owner, desc, L"EDIT", ES_AUTOHSCROLL,
                                               WS_EX_CLIENTEDGE, desc.Caption))) {}

std::string TEdit::Text() const {
  return WindowText(peer().hwnd);
}

void TEdit::SetText(const std::string& text) {
  SetWindowTextW(peer().hwnd, Widen(text).c_str());
}

TCheckBox::TCheckBox(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(CreateChild(owner, desc, L"BUTTON", BS_AUTOCHECKBOX, 0, desc.Caption))) {}

bool TCheckBox::Checked() const {
  return SendMessageW(peer().hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  SendMessageW(peer().hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TMemo::TMemo(TForm& owner, const TControlDesc& desc, TAlign align)
    : TControl(desc.Name,
               MakePeer(CreateChild(owner, desc, L"EDIT",
                                    ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL,
                                    WS_EX_CLIENTEDGE, ""))),
      Lines(&lines_),
      lines_(*this) {
  HWND hwnd = peer().hwnd;
  // The edit class leaves this slot to the program.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer()));
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MemoProc)));
  // The default limit (about 32,000 characters) would silently drop the lines of a long run.
  SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
  // The bar shows even while everything fits, so the text never reflows when it appears.
  SCROLLINFO bar{};
  bar.cbSize = sizeof bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd, SB_VERT, &bar, FALSE);
  ShowScrollBar(hwnd, SB_VERT, TRUE);
  if (align == TAlign::alBottom) {
    TForm::Peer& form = owner.peer();
    TControlPlace& place = form.places.back();
    place.alignBottom = true;
    PlaceControl(form, place, form.dpi, WindowFont(form.dpi));
  }
}

void TMemoLines::Add(const std::string& line) {
  TControl::Peer& peer = memo_.peer();
  HWND hwnd = peer.hwnd;
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text = Widen(line);
  // An empty first line leaves the box empty, so remember it: the next line must still start
  // a line of its own.
  if (length > 0 || peer.holdsEmptyFirstLine) {
    text.insert(0, L"\r\n");
  }
  // Appended at the end. A caret at the end follows the new line; a selection the user made
  // elsewhere stays as it was, and only the view moves to the new line.
  DWORD selStart = 0;
  DWORD selEnd = 0;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  // Unseen: the default handling clears the visible style, so nothing is drawn now. The edit
  // control's own handling of this message would keep drawing its scroll bar.
  const bool shown = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) {
    DefWindowProcW(hwnd, WM_SETREDRAW, FALSE, 0);
  }
  SendMessageW(hwnd, EM_SETSEL, length, length);
  SendMessageW(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  peer.holdsEmptyFirstLine = GetWindowTextLengthW(hwnd) == 0;
  if (selStart == static_cast<DWORD>(length) && selEnd == selStart) {
    SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
  } else {
    SendMessageW(hwnd, EM_SETSEL, selStart, selEnd);
    SendMessageW(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  }
  if (!shown) {
    return;
  }
  DefWindowProcW(hwnd, WM_SETREDRAW, TRUE, 0);
  const ULONGLONG now = peer.clockUs();
  if (DrawsAtOnce(peer, now)) {
    DrawLines(peer);
  } else if (!peer.linesWaiting) {
    peer.linesWaiting = true;
    // Rounded up: the timer must not come before the interval is over.
    SetTimer(hwnd, kDrawLinesTimer,
             static_cast<UINT>((kLinesDrawIntervalUs - (now - peer.linesDrawnAt) + 999) / 1000),
             nullptr);
  }
  // After the drawing, which is then no part of the gap to the next line.
  peer.lineAddedAt = peer.clockUs();
}

TLabel::TLabel(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name, MakePeer(CreateChild(owner, desc, L"STATIC", SS_LEFT | SS_NOPREFIX, 0,
                                               desc.Caption))) {
  TForm::Peer& form = owner.peer();
  TControlPlace& place = form.places.back();
  place.fitsText = true;
  PlaceControl(form, place, form.dpi, WindowFont(form.dpi));
}

TPanel::TPanel(TForm& owner, const TControlDesc& desc)
    : TControl(desc.Name,
               MakePeer(CreateChild(owner, desc, kPanelClass, 0, 0, desc.AccessibleName))) {
  owner.peer().backdrops.push_back(peer().hwnd);
}

// ---- the form -------------------------------------------------------------------------------

namespace {

// A fixed dialog frame with a close box and a system menu, and neither a minimise nor a
// maximise box.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

TForm::TForm(const TFormDesc& desc) : peer_(std::make_unique<Peer>()) {
  peer_->form = this;
  RECT frame{0, 0, desc.ClientWidth, desc.ClientHeight};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  HWND hwnd = CreateWindowExW(kFormExStyle, FormWindowClass(), Widen(desc.Caption).c_str(),
                              kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  if (hwnd == nullptr) {
    RaiseCreationError();
  }
  peer_->hwnd = hwnd;
  peer_->clientAt96 = {desc.ClientWidth, desc.ClientHeight};
  // Laid out for the monitor the window opens on. At 96 dpi it keeps the size made above.
  peer_->dpi = WindowDpi(hwnd);
  SizeClientArea(hwnd, ScaleForDpi(desc.ClientWidth, peer_->dpi),
                 ScaleForDpi(desc.ClientHeight, peer_->dpi));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer_.get()));
  // The system menu offers only what the frame allows: Move and Close.
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
    DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

TForm::~TForm() {
  // The controls' windows go with the form's; the peer must not be reached by a late message.
  SetWindowLongPtrW(peer_->hwnd, GWLP_USERDATA, 0);
  DestroyWindow(peer_->hwnd);
  controls_.clear();
}

std::string TForm::Caption() const {
  return WindowText(peer_->hwnd);
}

void TForm::SetCaption(const std::string& caption) {
  SetWindowTextW(peer_->hwnd, Widen(caption).c_str());
}

void LayOutForm(TForm::Peer& form, UINT dpi) {
  if (dpi == 0) {
    return;
  }
  form.dpi = dpi;
  SizeClientArea(form.hwnd, ScaleForDpi(form.clientAt96.cx, dpi),
                 ScaleForDpi(form.clientAt96.cy, dpi));
  HFONT font = WindowFont(dpi);
  for (const TControlPlace& place : form.places) {
    SendMessageW(place.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    PlaceControl(form, place, dpi, font);
  }
  RedrawWindow(form.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::ApplyTabOrder() {
  auto& stops = peer_->tabStops;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  HWND after = HWND_TOP;
  for (const auto& stop : stops) {
    SetWindowPos(stop.second, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = stop.second;
  }
  for (HWND backdrop : peer_->backdrops) {
    SetWindowPos(backdrop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (!stops.empty()) {
    SetFocus(stops.front().second);
    peer_->focusWhenInactive = stops.front().second;
  }
}

// ---- timer --------------------------------------------------------------------------------

// A thread timer: no window of its own, its WM_TIMER goes to the main thread's queue, and
// dispatching it (by the program's loop, the tests' loops or a message box's own loop) calls
// TimerTick. The system's timer identifiers find their timers.
struct TTimer::Peer {
  UINT_PTR id = 0;  // 0: not running
};

namespace {

std::map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::map<UINT_PTR, TTimer*> timers;  // main thread only
  return timers;
}

void CALLBACK TimerTick(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = RunningTimers().find(id);
  if (found != RunningTimers().end()) {
    found->second->Fire();
  }
}

void StopTimer(TTimer::Peer& peer) {
  if (peer.id != 0) {
    KillTimer(nullptr, peer.id);  // also removes its WM_TIMER still queued
    RunningTimers().erase(peer.id);
    peer.id = 0;
  }
}

}  // namespace

TTimer::TTimer(unsigned intervalMs) : interval_(intervalMs), peer_(std::make_unique<Peer>()) {}

TTimer::~TTimer() {
  StopTimer(*peer_);
}

void TTimer::Apply() {
  StopTimer(*peer_);
  if (!enabled_) {
    return;
  }
  peer_->id = SetTimer(nullptr, 0, std::max<UINT>(interval_, USER_TIMER_MINIMUM), &TimerTick);
  if (peer_->id == 0) {
    enabled_ = false;
    throw Exception("Cannot start a timer: " + SystemErrorText(static_cast<int>(GetLastError())));
  }
  RunningTimers()[peer_->id] = this;
}

}  // namespace plat
