#include <windows.h>

#include "platform/system/Terminal.h"

namespace plat {

bool StandardErrorIsTerminal() {
  // A console answers GetConsoleMode; a file, a pipe or NUL does not. (_isatty would call the
  // NUL device a terminal, being true for every character device.)
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return 0;
}

// A Windows console draws the live line (a carriage return and blanks) whatever TERM says.
bool TerminalIsDumb() {
  return false;
}

}  // namespace plat
