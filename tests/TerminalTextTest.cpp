#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Registry.h"
#include "reports/TerminalText.h"

namespace {

struct TCase {
  const char* name;
  std::string text;
  std::string shown;
};

// What a hostile report could put in a host or processor name, and how it is printed.
const TCase kCases[] = {
    {"plain", "bench-1.example", "bench-1.example"},
    {"backslashes stay", R"(C:\reports\x1b.json)", R"(C:\reports\x1b.json)"},
    {"other scripts stay", "\u00dcbung \u00d7 \u2588 \u6f22 \U0001F600",
     "\u00dcbung \u00d7 \u2588 \u6f22 \U0001F600"},
    {"screen clear", "\x1b[2J\x1b[Hhost", R"(\x1b[2J\x1b[Hhost)"},
    {"window title", "\x1b]0;owned\x07", R"(\x1b]0;owned\x07)"},
    {"clipboard write", "\x1b]52;c;cm0gLXJmIH4=\x1b\\", R"(\x1b]52;c;cm0gLXJmIH4=\x1b\)"},
    {"forged line", "a\r\nPi(15000): faster", R"(a\x0d\x0aPi(15000): faster)"},
    {"tab and nul", std::string("a\tb\0c", 5), R"(a\x09b\x00c)"},
    {"DEL", "a\x7f", R"(a\x7f)"},
    {"C1 CSI as a character",
     "\xc2\x9b"
     "31m",
     R"(\u009b31m)"},
    {"C1 next line", "\xc2\x85", R"(\u0085)"},
    {"C1 CSI as a raw byte",
     "\x9b"
     "31m",
     "\ufffd31m"},
    {"right-to-left override", "\u202eexe.txt", R"(\u202eexe.txt)"},
    {"embeddings and isolates", "\u202a\u202d\u2066\u2069", R"(\u202a\u202d\u2066\u2069)"},
    {"bidi neighbours stay", "\u202f\u2065\u206a\u200d", "\u202f\u2065\u206a\u200d"},
    {"line and paragraph separators", "a\u2028b\u2029c", R"(a\u2028b\u2029c)"},
    {"byte order mark", "\ufeffhost", R"(\ufeffhost)"},
    {"bidi marks", "\u200e\u200f\u061c", R"(\u200e\u200f\u061c)"},
    {"invalid bytes",
     "a\xff\xfe"
     "b",
     "a\ufffd\ufffdb"},
    {"overlong slash", "\xc0\xaf", "\ufffd\ufffd"},
    {"overlong three bytes", "\xe0\x80\xaf", "\ufffd\ufffd\ufffd"},
    {"surrogate", "\xed\xa0\x80", "\ufffd\ufffd\ufffd"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd"},
    {"cut short at the end", "ok\xe2\x82", "ok\ufffd"},
    {"cut short before ASCII", "\xf0\x9f\x98x", "\ufffdx"},
};

TEST(TerminalTextTest, ShowsWhatWouldDriveTheTerminalAndKeepsTheRest) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string shown = ShowableText(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ShowableText(shown), shown);  // shown twice, nothing more changes
    for (const char byte : shown) {
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_FALSE(b < 0x20 || b == 0x7f) << "raw control " << int{b};
    }
  }
}

TEST(TerminalTextTest, ValidUtf8RepairsOnlyTheBytes) {
  EXPECT_EQ(ValidUtf8("host\x1b[2J\n\u202e"), "host\x1b[2J\n\u202e");
  EXPECT_EQ(ValidUtf8("h\xc3"
                      "st\xff"),
            "h\ufffdst\ufffd");
  EXPECT_EQ(ValidUtf8("\xe2\x82\xac\xe2\x82"), "\u20ac\ufffd");
  EXPECT_EQ(ValidUtf8(""), "");
}

// The registry's conversion to UTF-16 and the terminal read a text with the one decoder: a
// byte the terminal shows as U+FFFD is U+FFFD in the registry's name too.
TEST(TerminalTextTest, TheRegistryDecodesAsTheTerminalDoes) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> units = plat::Utf8ToUtf16Le(c.text);
    EXPECT_EQ(plat::Utf16LeToUtf8(units.data(), units.size()).find("\ufffd") != std::string::npos,
              ValidUtf8(c.text).find("\ufffd") != std::string::npos);
  }
}

struct TWidthCase {
  const char* name;
  std::string text;
  std::size_t columns;
};

const TWidthCase kWidths[] = {
    {"ASCII", "bench-1", 7},
    {"Latin with a precomposed accent", "h\u00e9te", 4},
    {"a combining accent takes no column", "he\u0301te", 4},
    {"Han characters take two", "\u6e2c\u8a66.json", 9},
    {"Hangul syllables take two", "\ud55c\uad6d", 4},
    {"fullwidth forms take two", "\uff21\uff22", 4},
    {"an emoji takes two", "\U0001F600", 2},
    {"zero-width space and joiner", "a\u200b\u200db", 2},
    {"an ill-formed byte takes one (its U+FFFD)", "a\xff", 2},
    {"an escape takes its characters", R"(\x1b)", 4},
};

TEST(TerminalTextTest, MeasuresTextInTheColumnsATerminalGivesIt) {
  for (const TWidthCase& c : kWidths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayWidth(c.text), c.columns);
  }
}

struct TFitCase {
  const char* name;
  std::string text;
  std::size_t columns;
  std::string fitted;
  std::string middle;  // shortened in the middle
};

const TFitCase kFits[] = {
    {"fits whole", "bench-1", 7, "bench-1", "bench-1"},
    {"cut with an ellipsis", "bench-1.example.org", 10, "bench-1...", "be...e.org"},
    {"a wide character is not split", "\u6e2c\u8a66\u6e2c\u8a66\u6e2c", 8, "\u6e2c\u8a66...",
     "...\u8a66\u6e2c"},
    {"an escape is not split", "ab\x1b[2Jcdefgh", 8, "ab...", "a...efgh"},
    {"an escape is kept whole or left out", "\x1b\x1b\x1b\x1b", 9, "\\x1b...", "...\\x1b"},
    {"the file's own name is kept", "cases/pi-and-fib.json", 18, "cases/pi-and-fi...",
     "...pi-and-fib.json"},
    {"a folder's reports keep their names", "results/cases/run-42.json", 16, "results/cases...",
     "r.../run-42.json"},
    {"a name alone when the folders do not fit", "cases/run-42.json", 14, "cases/run-4...",
     "...run-42.json"},
    {"too narrow for anything", "bench-1.example", 2, "..", ".."},
};

TEST(TerminalTextTest, ShortensToAWidthNeverInsideACharacterOrAnEscape) {
  for (const TFitCase& c : kFits) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FittedText(c.text, c.columns), c.fitted);
    EXPECT_LE(DisplayWidth(FittedText(c.text, c.columns)), c.columns);
    EXPECT_LE(DisplayWidth(MiddleShortenedText(c.text, c.columns)), c.columns);
    EXPECT_EQ(MiddleShortenedText(c.text, c.columns), c.middle);
  }
}

// A report may hold a host name of hundreds of megabytes: what is shown of it is read from its
// ends, so that showing it costs what is shown.
TEST(TerminalTextTest, AHugeTextCostsWhatIsShown) {
  const std::string huge = "/" + std::string(16 << 20, 'h') + "/run-1.json";
  EXPECT_EQ(FittedText(huge, 12), "/hhhhhhhh...");
  EXPECT_EQ(MiddleShortenedText(huge, 20), "/hhhhh.../run-1.json");
  EXPECT_EQ(ShownText(huge).size(), kShownTextColumns);
  const std::string marks = "a" + std::string(8 << 20, '\0');
  const std::string combining = [] {
    std::string text = "a";
    for (int k = 0; k < (1 << 18); ++k) {
      text += "\u0301";
    }
    return text;
  }();
  EXPECT_LE(ShownText(combining).size(), 8 * kShownTextColumns);
  EXPECT_LE(ShownText(marks).size(), kShownTextColumns);
}

TEST(TerminalTextTest, DocumentsKeepTheirLinesOnATerminal) {
  EXPECT_EQ(ShowableLines("a,b\r\n\x1b]52;c;eA==\x07,\u202e\n"),
            "a,b\r\n\\x1b]52;c;eA==\\x07,\\u202e\n");
  EXPECT_EQ(ShowableLines("lone\rreturn"), "lone\\x0dreturn");
}

TEST(TerminalTextTest, MessagesShowWhatTheyQuote) {
  EXPECT_EQ(MessageLine("prog", "cannot write 'a\x1b[2J\nb': No space"),
            "prog: cannot write 'a\\x1b[2J\\x0ab': No space\n");
  EXPECT_LE(MessageLine("prog", std::string(1 << 20, 'x')).size(), kMessageColumns + 16);
}

}  // namespace
