#include <windows.h>

#include "platform/Terminal.h"

namespace plat {

bool StandardErrorIsTerminal() {
  // A console answers GetConsoleMode; a file, a pipe or NUL does not. (_isatty would call the
  // NUL device a terminal, being true for every character device.)
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace plat
