#include <gtest/gtest.h>

#include <string>

#include "cli/BarChart.h"

namespace {

std::size_t Count(const std::string& text, const std::string& glyph) {
  std::size_t count = 0;
  for (std::size_t at = text.find(glyph); at != std::string::npos;
       at = text.find(glyph, at + glyph.size())) {
    ++count;
  }
  return count;
}

const std::string kFullBlock = "\u2588";

std::string Repeat(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += glyph;
  }
  return text;
}

// 0.53 of 40 cells is 21.2: 21 whole cells and a fraction that only an eighth block can show.
TEST(BarChartTest, BarsUseOnlyGlyphsTheConsoleShows) {
  const auto lines = DrawBarChart({{"a", 1.0L, "1 s"}, {"b", 0.53L, "0.53 s"}}, 40, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Count(lines[0], kFullBlock), 40u);
  EXPECT_EQ(Count(lines[1], kFullBlock), 21u);
#if defined(_WIN32)
  // Windows' console fonts have the full block but draw the eighths and the box-drawing line
  // as empty boxes: apart from full blocks, everything is ASCII.
  for (const std::string& line : lines) {
    std::string rest = line;
    for (std::size_t at; (at = rest.find(kFullBlock)) != std::string::npos;) {
      rest.erase(at, kFullBlock.size());
    }
    for (const char c : rest) {
      EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << line;
    }
  }
  // The bar rounded to whole cells, the note after the chart's full width.
  EXPECT_EQ(lines[1], "b |" + Repeat(kFullBlock, 21) + std::string(20, ' ') + "0.53 s");
#else
  EXPECT_EQ(Count(lines[1], "\u258e"), 1u);  // two eighths: 21.2 cells is 169.6 eighths
  EXPECT_NE(lines[1].find("\u2502"), std::string::npos);
#endif
}

}  // namespace
