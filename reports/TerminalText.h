// Text that came from outside the program (a report's host and processor names, the machine's
// own facts) made safe to print. A terminal acts on control characters: a report holding
// "\x1b]52;c;..." would write the clipboard, "\x1b[2J" clear the screen, an embedded line break
// forge a verdict line, and a right-to-left override show a name reversed. Such characters are
// shown as visible escapes instead; bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD (one for each maximal
// ill-formed subpart, as Unicode recommends); everything else is kept as it is.
std::string ValidUtf8(std::string_view text);

// `text` as ValidUtf8 makes it, and then with the characters a terminal would act on shown as
// escapes: C0 controls and DEL as "\x1b", C1 controls (U+0080 to U+009F) and the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) as "\u009b". Ordinary
// text, backslashes included, is returned unchanged, so that showing a text twice changes
// nothing more.
std::string ShowableText(std::string_view text);
