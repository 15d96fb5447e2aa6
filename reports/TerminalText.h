// Text that came from outside the program (a report's host and processor names, a saved run's
// time stamp, the machine's own facts, names of files and arguments) made safe to print, and
// measured in the columns a terminal gives it.
//
// A terminal acts on control characters: a report holding "\x1b]52;c;..." would write the
// clipboard, "\x1b[2J" clear the screen, an embedded line break forge a verdict line, and a
// right-to-left override or mark show a name reversed. Such characters are shown as visible
// escapes instead; bytes that are not UTF-8 become U+FFFD. Outside text is also cut to what
// can be shown before anything is built from it, so that a report with a name of 50 MB costs
// no more to show than one with a short name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most columns an outside text takes anywhere it is shown (a table cell, a chart label, a
// line of the listing, a message); the exports to files keep the whole text.
inline constexpr std::size_t kShownTextColumns = 200;

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD (one for each maximal
// ill-formed subpart, as Unicode recommends); everything else is kept as it is.
std::string ValidUtf8(std::string_view text);

// Whether a terminal or a page would act on `c` rather than show it: C0 controls, DEL, C1
// controls, the line and paragraph separators, the byte order mark (an invisible zero-width
// no-break space) and the bidirectional marks, embeddings, overrides and isolates.
bool IsTextControl(char32_t c);

// `text` as ValidUtf8 makes it, and then with the characters IsTextControl names shown as
// escapes: "\x1b" up to U+007F, "\u202e" above. Ordinary text, backslashes included, is
// returned unchanged, so that showing a text twice changes nothing more.
std::string ShowableText(std::string_view text);

// The same, but keeping line ends ("\n" and "\r\n"): a document (CSV, Markdown) written to a
// terminal stays in its lines.
std::string ShowableLines(std::string_view text);

// The columns a terminal gives one character: 2 for wide East Asian characters, 0 for
// combining and other zero-width characters and for controls, 1 for the rest.
int CharacterWidth(char32_t c);

// The columns `text` takes, by CharacterWidth; a byte that is not UTF-8 takes one (its U+FFFD).
// For showable text: escapes are counted by their characters.
std::size_t DisplayWidth(std::string_view text);

// `text` shown (as ShowableText) in at most `columns` columns: whole, or its start followed by
// "..." when it is longer. Never splits a character or an escape. Reads no further into `text`
// than it shows, so a huge text costs what is shown.
std::string FittedText(std::string_view text, std::size_t columns);

// As much of the start of `text`, shown, as fits in `columns` columns, with no mark of the cut.
std::string ShownPrefix(std::string_view text, std::size_t columns);

// `text` shown in at most `columns` columns, shortened in the middle: for a path, as much of
// the folders as fits, "...", and the file's own name, which is kept whole when it fits.
std::string MiddleShortenedText(std::string_view text, std::size_t columns);

// Outside text shown: ShowableText cut to kShownTextColumns.
inline std::string ShownText(std::string_view text) {
  return FittedText(text, kShownTextColumns);
}

// "program: message\n" for standard error, with the message shown, so that a file name, an
// argument or a fact of the machine quoted in it cannot drive the terminal.
std::string MessageLine(std::string_view program, std::string_view message);

// The most columns of a message: enough for any path the system takes, few enough that a name
// of megabytes quoted in a message does not flood the terminal.
inline constexpr std::size_t kMessageColumns = 8192;
