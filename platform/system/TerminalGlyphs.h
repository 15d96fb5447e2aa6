// Whether the terminal can show the block characters that bar charts are drawn with.
#pragma once

namespace plat {

// Decided from the user's locale and terminal: false when standard output would mangle them.
bool TerminalShowsBlockCharacters();

// Whether the console's fonts also have the partial blocks (one to seven eighths of a cell)
// and the box-drawing line. Windows' console fonts have the full block but show the thinner
// blocks as empty boxes.
bool TerminalShowsPartialBlocks();

// The rule on its own: the locale's character set must be UTF-8 and the terminal not "dumb".
// Null arguments count as unknown: no character set means no, no terminal type means yes.
bool BlockCharactersUsable(const char* codeset, const char* term);

}  // namespace plat
