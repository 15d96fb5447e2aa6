#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/Terminal.h"

namespace plat {

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return 0;
}

// The Windows console takes the line's control sequences whatever TERM says.
bool TerminalIsDumb() {
  return false;
}

}  // namespace plat
