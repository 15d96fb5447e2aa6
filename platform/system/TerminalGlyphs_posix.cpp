#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "platform/system/TerminalGlyphs.h"

namespace plat {

bool TerminalShowsBlockCharacters() {
  // The environment's character set, without changing the program's own locale (its number
  // formatting depends on it).
  locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (environment == static_cast<locale_t>(0)) {
    return false;
  }
  const bool usable =
      BlockCharactersUsable(nl_langinfo_l(CODESET, environment), std::getenv("TERM"));
  freelocale(environment);
  return usable;
}

bool TerminalShowsPartialBlocks() {
  return true;  // every font of a UTF-8 terminal has them
}

}  // namespace plat
