#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/Scoring.h"
#include "platform/system/SysUtils.h"

namespace {

using plat::EConvertError;
using plat::FloatToStrF;
using plat::Format;
using plat::TFloatFormat;
using plat::TFormatSettings;

const TFormatSettings kEnglish{".", ","};
const TFormatSettings kGerman{",", "."};
const TFormatSettings kNoGrouping{".", ""};
const TFormatSettings kFrench{",", "\xE2\x80\xAF"};  // U+202F narrow no-break space

constexpr long double kInf = std::numeric_limits<long double>::infinity();
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

std::string N(long double value, const TFormatSettings& settings = kEnglish) {
  return Format("%n", {value}, settings);
}

// The clock-rate line: whole hertz, scientific from 10^11 on.
std::string Rate(long double value, const TFormatSettings& settings = kEnglish) {
  return FloatToStrF(value, TFloatFormat::ffNumber, 11, 0, settings);
}

TEST(FormatTest, ResultLinesOfABenchmarkRun) {
  EXPECT_EQ(Format("Pi(%d), %n, %n", {15000, Score(59.48L, 58.76L), 58.76L}, kEnglish),
            "Pi(15000), 1,012.25, 58.76");
  EXPECT_EQ(Format("Fib(%d), %n, %n", {46, Score(111.72L, 100.0L), 100.0L}, kEnglish),
            "Fib(46), 1,117.20, 100.00");
  EXPECT_EQ(Format("Fib(%d) thread time (s), %n s", {40, 1.2345L}, kEnglish),
            "Fib(40) thread time (s), 1.23 s");
  const long double mean = 230.66L / 2;
  EXPECT_EQ(Format("2xThreads, %n, %n", {Score(115.33L, mean), mean}, kEnglish),
            "2xThreads, 1,000.00, 115.33");
  EXPECT_EQ(Format("Total test time: %n s", {230.66L}, kEnglish), "Total test time: 230.66 s");
}

TEST(FormatTest, NumberGroupsTheIntegerPartWithTheGivenSeparators) {
  const struct {
    long double value;
    const char* english;
    const char* german;
    const char* noGrouping;
    const char* french;
  } cases[] = {
      {0, "0.00", "0,00", "0.00", "0,00"},
      {12, "12.00", "12,00", "12.00", "12,00"},
      {999.994L, "999.99", "999,99", "999.99", "999,99"},
      {999.995L, "1,000.00", "1.000,00", "1000.00",
       "1\xE2\x80\xAF"
       "000,00"},
      {123456, "123,456.00", "123.456,00", "123456.00",
       "123\xE2\x80\xAF"
       "456,00"},
      {-1234567.891L, "-1,234,567.89", "-1.234.567,89", "-1234567.89",
       "-1\xE2\x80\xAF"
       "234\xE2\x80\xAF"
       "567,89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(N(c.value, kEnglish), c.english);
    EXPECT_EQ(N(c.value, kGerman), c.german);
    EXPECT_EQ(N(c.value, kNoGrouping), c.noGrouping);
    EXPECT_EQ(N(c.value, kFrench), c.french);
  }
  // Without a decimal separator the digits simply run on.
  EXPECT_EQ(N(1234.5L, TFormatSettings{"", ""}), "123450");
}

TEST(FormatTest, NumberRoundsHalfAwayFromZeroAtTheEighteenthDigit) {
  const struct {
    long double value;
    const char* text;
  } cases[] = {
      {0.005L, "0.01"},
      {0.125L, "0.13"},
      {-0.125L, "-0.13"},
      {0.124L, "0.12"},
      {-0.005L, "-0.01"},
      {9.995L, "10.00"},
      {999999.995L, "1,000,000.00"},
      // the double nearest 1.005 lies below it within 18 digits, the extended one does not
      {1.005, "1.00"},
      {1.005L, "1.01"},
      // just below 0.125 by less than a unit of the 19th digit: the 18-digit form is 0.125
      {std::nextafter(0.125L, 0.0L), "0.13"},
      // the double just below 0.125 already differs at the 17th digit
      {std::nextafter(0.125, 0.0), "0.12"},
      // digits beyond the 18th become zeros
      {123456789012345678901234.0L, "123,456,789,012,345,679,000,000.00"},
      {1e20L, "100,000,000,000,000,000,000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(N(c.value), c.text);
  }
}

TEST(FormatTest, NumberThatRoundsToZeroHasNoMinusSign) {
  EXPECT_EQ(N(-0.001L), "0.00");
  EXPECT_EQ(N(-0.00499999L), "0.00");
  EXPECT_EQ(N(-0.0L), "0.00");
  EXPECT_EQ(N(-std::numeric_limits<long double>::denorm_min()), "0.00");
}

TEST(FormatTest, NonFiniteValues) {
  EXPECT_EQ(N(kInf), "INF");
  EXPECT_EQ(N(-kInf), "-INF");
  EXPECT_EQ(N(kNaN), "NAN");
  EXPECT_EQ(N(-kNaN), "NAN");
}

TEST(FormatTest, IntegerTextAndPercent) {
  EXPECT_EQ(Format("%d|%d|%d", {0, -2147483647 - 1, 123456789}, kEnglish),
            "0|-2147483648|123456789");
  EXPECT_EQ(Format("[%s] %d%%", {std::string("CPU"), 50}, kEnglish), "[CPU] 50%");
  EXPECT_EQ(Format("plain", {}, kEnglish), "plain");
  EXPECT_EQ(Format("%d", {1, 2.5L, std::string("unused")}, kEnglish), "1");
}

TEST(FormatTest, DirectiveThatDoesNotFitRaisesConvertError) {
  const struct {
    const char* format;
    std::initializer_list<plat::TVarRec> args;
  } cases[] = {
      {"%d", {2.5L}}, {"%n", {46}},        {"%s", {46}}, {"%d", {std::string("46")}},
      {"%d", {}},     {"%d and %n", {46}}, {"%x", {46}}, {"%.2n", {1.5L}},
      {"50%", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_THROW(Format(c.format, c.args, kEnglish), EConvertError);
  }
  try {
    Format("Pi(%d)", {1.5L}, kEnglish);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Format 'Pi(%d)' invalid or incompatible with argument");
  }
}

TEST(FormatTest, OverloadsWithoutSettingsUseTheGlobalOnes) {
  const TFormatSettings saved = plat::FormatSettings;
  plat::FormatSettings = kGerman;
  EXPECT_EQ(Format("%n", {1234.5L}), "1.234,50");
  EXPECT_EQ(FloatToStrF(2394567890.4L, TFloatFormat::ffNumber, 11, 0), "2.394.567.890");
  plat::FormatSettings = saved;
}

TEST(FloatToStrFTest, ClockRateIsWholeHertzGrouped) {
  const struct {
    long double value;
    const char* text;
  } cases[] = {
      {2394567890.4L, "2,394,567,890"},
      {2394567890.5L, "2,394,567,891"},
      {2394567890.49999L, "2,394,567,890"},
      // below .5 only from the 20th digit on: the 18-digit form rounds up
      {std::nextafter(2394567890.5L, 0.0L), "2,394,567,891"},
      {0, "0"},
      {0.4L, "0"},
      {0.5L, "1"},
      {-0.4L, "0"},
      {-0.5L, "-1"},
      {999, "999"},
      {1000, "1,000"},
      {99999999999.4L, "99,999,999,999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Rate(c.value), c.text);
  }
  EXPECT_EQ(Rate(2394567890.4L, kGerman), "2.394.567.890");
  EXPECT_EQ(Rate(2394567890.4L, kNoGrouping), "2394567890");
  EXPECT_EQ(Rate(2394567890.4L, kFrench),
            "2\xE2\x80\xAF"
            "394\xE2\x80\xAF"
            "567\xE2\x80\xAF"
            "890");
}

TEST(FloatToStrFTest, MoreIntegerDigitsThanPrecisionGiveScientificForm) {
  const struct {
    long double value;
    const char* text;
  } cases[] = {
      {1e11L, "1E11"},
      {123456789012.0L, "1.2345678901E11"},
      {-123456789012.0L, "-1.2345678901E11"},
      {123456789015.0L, "1.2345678902E11"},  // half away from zero
      {99999999999.6L, "1E11"},              // the rounded integer part has 12 digits
      {99999999999.5L, "1E11"},
      {1.5e15L, "1.5E15"},
      {1e100L, "1E100"},
      {1.25e4000L, "1.25E4000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Rate(c.value), c.text);
  }
  // The decimal separator, and never a thousands separator.
  EXPECT_EQ(Rate(123456789012.0L, kGerman), "1,2345678901E11");
  EXPECT_EQ(Rate(123456789012.0L, kFrench), "1,2345678901E11");
}

TEST(FloatToStrFTest, DigitsAndPrecision) {
  const struct {
    long double value;
    int precision;
    int digits;
    const char* text;
  } cases[] = {
      {1234.5678L, 15, 2, "1,234.57"},
      {1234.5L, 15, 3, "1,234.500"},
      {-0.0004L, 15, 3, "0.000"},
      {1234.5L, 3, 1, "1.23E3"},
      {999.96L, 3, 1, "1E3"},  // only the rounding to one decimal makes it four digits
      {999.94L, 3, 1, "999.9"},
      {1e18L, 18, 0, "1E18"},
      {999999999999999999.0L, 18, 0, "999,999,999,999,999,999"},
      // precision is at most the 18 digits a value is brought to
      {123456789012345678901.0L, 25, 0, "1.23456789012345679E20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStrF(c.value, TFloatFormat::ffNumber, c.precision, c.digits, kEnglish),
              c.text);
  }
}

TEST(FloatToStrFTest, NonFiniteValues) {
  EXPECT_EQ(Rate(kInf), "INF");
  EXPECT_EQ(Rate(-kInf), "-INF");
  EXPECT_EQ(Rate(kNaN), "NAN");
}

}  // namespace
