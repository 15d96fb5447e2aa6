#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/system/SysUtils.h"

namespace {

using plat::EConvertError;
using plat::IntToStr;
using plat::StrToInt;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(StrToIntTest, AcceptsDecimalAndHexWithSignAndLeadingSpaces) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"-0", 0},
      {"   7", 7},
      {"  -7", -7},
      {"007", 7},
      {"000000000000000000000000012", 12},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"$ff", 255},
      {"$FF", 255},
      {"x1A", 26},
      {"X1a", 26},
      {"0x10", 16},
      {"0X10", 16},
      {"-0x10", -16},
      {"  +$A", 10},
      {"$7FFFFFFF", kMax},
      {"-$80000000", kMin},
      {"$0000000000000000FF", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
  }
}

TEST(StrToIntTest, RefusesAnythingElseNamingTheWholeText) {
  const char* const cases[] = {
      "", " ", "+", "-", "$", "x", "0x", "-$", "12 ", " 12 ", "\t12", "1 2", "- 1", "+-1", "--1",
      "1.0", "1,000", "12a", "$G", "0x-1", "0$1", "00x1", "1e3", "$ 1", "0xx1",
      // one past either end of the range, in both notations
      "2147483648", "-2147483649", "$80000000", "-$80000001", "0x100000000",
      // far out of range: must be refused, not wrapped
      "99999999999999999999", "-99999999999999999999", "$FFFFFFFFFFFFFFFFFFFF"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      const std::int32_t value = StrToInt(text);
      ADD_FAILURE() << "accepted as " << value;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, std::string("'") + text + "' is not a valid integer value");
    }
  }
}

TEST(StrToIntTest, ErrorIsAnExceptionWithTheMessage) {
  try {
    StrToInt(" 12 ");
    FAIL() << "no error";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.what(), "' 12 ' is not a valid integer value");
  }
}

TEST(IntToStrTest, SignedDecimalWithoutGrouping) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(15000), "15000");
  EXPECT_EQ(IntToStr(-1), "-1");
  EXPECT_EQ(IntToStr(kMax), "2147483647");
  EXPECT_EQ(IntToStr(kMin), "-2147483648");
}

TEST(IntToStrTest, RoundTripsThroughStrToInt) {
  for (std::int32_t value : {kMin, kMin + 1, -46, 0, 46, kMax - 1, kMax}) {
    EXPECT_EQ(StrToInt(IntToStr(value)), value);
  }
}

}  // namespace
