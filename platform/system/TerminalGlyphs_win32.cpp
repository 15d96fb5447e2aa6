#include <windows.h>

#include <cstdlib>

#include "platform/system/TerminalGlyphs.h"

namespace plat {

bool TerminalShowsBlockCharacters() {
  // The console shows UTF-8 only when its output code page is set to it.
  return BlockCharactersUsable(GetConsoleOutputCP() == CP_UTF8 ? "UTF-8" : "", std::getenv("TERM"));
}

bool TerminalShowsPartialBlocks() {
  return false;
}

}  // namespace plat
