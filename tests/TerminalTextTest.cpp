#include <gtest/gtest.h>

#include <string>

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
    {"bidi neighbours stay", "\u2029\u202f\u2065\u206a", "\u2029\u202f\u2065\u206a"},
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

}  // namespace
