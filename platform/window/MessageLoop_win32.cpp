#include "platform/window/MessageLoop_win32.h"

#include "platform/window/FormsPeers_win32.h"

namespace plat {

void DispatchWindowMessage(MSG& msg) {
  const HWND top = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (top != nullptr && IsFormWindow(top) && IsDialogMessageW(top, &msg)) {
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool ProcessPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      return false;
    }
    DispatchWindowMessage(msg);
  }
  return true;
}

}  // namespace plat
