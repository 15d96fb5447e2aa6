// The program's one UTF-8 decoder. Every text that comes from outside (reports, saved runs, the
// machine's own files, names of files and arguments) is read through it, so that the registry,
// the terminal and the page agree on what is a character and what is not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

struct TUtf8Char {
  std::size_t length;  // bytes taken: the whole character, or the ill-formed subpart
  bool valid;
  char32_t codePoint;  // U+FFFD when not valid
};

// The character at the start of `text` (which is not empty), by the table of well-formed byte
// sequences in the Unicode standard (3.9): no overlong forms, no surrogates, nothing above
// U+10FFFF. An ill-formed sequence takes its maximal ill-formed subpart, as Unicode recommends
// for replacing each with one U+FFFD.
TUtf8Char DecodeUtf8(std::string_view text);

// Appends `codePoint` (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace plat
