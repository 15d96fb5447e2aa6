#include <cctype>
#include <string>

#include "platform/system/TerminalGlyphs.h"

namespace plat {

namespace {

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

}  // namespace

bool BlockCharactersUsable(const char* codeset, const char* term) {
  if (term != nullptr && std::string(term) == "dumb") {
    return false;
  }
  if (codeset == nullptr) {
    return false;
  }
  // glibc says "UTF-8"; other libraries have spelt it "utf8".
  return SameIgnoringCase(codeset, "UTF-8") || SameIgnoringCase(codeset, "utf8");
}

}  // namespace plat
