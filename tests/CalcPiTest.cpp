#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workloads/PiKernel.h"

namespace {

using workloads::BasicCalcPi;
using workloads::CalcPi;
using workloads::kPiUnwritten;
using workloads::PiDigitWriter;

// "0" and the first 15,000 digits of Pi, computed independently with bc.
const std::string& ReferenceDigits() {
  static const std::string digits = [] {
    std::ifstream in(PI_DIGITS_FILE);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
      text.pop_back();
    }
    if (text.size() != 15001) {
      throw std::runtime_error("cannot read the digits in " PI_DIGITS_FILE);
    }
    return text;
  }();
  return digits;
}

std::string Unwritten(std::size_t count);

// `digits` followed by `count` unwritten places. Appended piece by piece: GCC 12 at -O3 warns
// falsely of an overlap in "literal" + std::string.
std::string Written(const char* digits, std::size_t count) {
  std::string text = digits;
  text += Unwritten(count);
  return text;
}

std::string Unwritten(std::size_t count) {
  return std::string(count, kPiUnwritten);
}

// Counts the passes and their raw digits, and raises the stop flag after pass stopAfter.
struct PassProbe {
  static inline std::int32_t passes = 0;
  static inline std::int32_t nines = 0;
  static inline std::int32_t carries = 0;
  static inline std::int32_t stopAfter = -1;
  static inline std::atomic<bool>* flag = nullptr;

  static void OnPass(std::int32_t rawDigit) noexcept {
    ++passes;
    nines += rawDigit == 9 ? 1 : 0;
    carries += rawDigit == 10 ? 1 : 0;
    if (passes == stopAfter) {
      flag->store(true, std::memory_order_relaxed);
    }
  }
};

class CalcPiTest : public testing::Test {
 protected:
  void SetUp() override {
    PassProbe::passes = PassProbe::nines = PassProbe::carries = 0;
    PassProbe::stopAfter = -1;
    PassProbe::flag = &terminated;
  }

  std::string ProbedCalcPi(std::int32_t n) {
    std::string text;
    BasicCalcPi<PassProbe>(n, text, terminated);
    return text;
  }

  std::atomic<bool> terminated{false};
};

TEST(PiReferenceData, IsZeroAndTheFirst15000Digits) {
  const std::string& digits = ReferenceDigits();
  ASSERT_EQ(digits.size(), 15001u);
  EXPECT_EQ(digits.substr(0, 16), "0314159265358979");
  EXPECT_EQ(digits.substr(digits.size() - 10), "8984279927");
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(CalcPiTest, SmallCounts) {
  struct Case {
    std::int32_t n;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},
      {-1, "0"},
      {INT32_MIN, "0"},
      {1, "02"},
      {2, "031"},
      {10, "03141592653"},
      {100, ReferenceDigits().substr(0, 101)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n);
    std::string text = "previous content";
    CalcPi(c.n, text, terminated);
    EXPECT_EQ(text, c.text);
  }
}

// 166 entries are too few for the 50th digit: Pi's is 1, the spigot writes 0.
TEST_F(CalcPiTest, FiftyDigitsLeaveTheLastOneShort) {
  std::string text;
  CalcPi(50, text, terminated);
  ASSERT_EQ(text.size(), 51u);
  EXPECT_EQ(text.substr(0, 50), ReferenceDigits().substr(0, 50));
  EXPECT_EQ(ReferenceDigits()[50], '1');
  EXPECT_EQ(text[50], '0');
}

// The benchmark's workload. The probe only watches each pass's raw digit; the passes are the
// program's own code.
TEST_F(CalcPiTest, FifteenThousandDigitsMatchTheReference) {
  const std::string text = ProbedCalcPi(15000);
  EXPECT_EQ(text, ReferenceDigits());
  EXPECT_EQ(PassProbe::passes, 15000);
  EXPECT_EQ(PassProbe::nines, 1508);
  EXPECT_EQ(PassProbe::carries, 445);
}

TEST_F(CalcPiTest, StopBeforeTheFirstPassWritesNothing) {
  terminated = true;
  const std::string text = ProbedCalcPi(100);
  EXPECT_EQ(PassProbe::passes, 0);
  EXPECT_EQ(text, Unwritten(101));
}

// Raw digits of n = 10: 3 1 4 1 5 9 2 6 5 3. Each pass writes the previous predigit, a nine
// waits for the next digit, and after a stop the pending predigit is never written.
TEST_F(CalcPiTest, StopBetweenPassesKeepsFinishedCharacters) {
  struct Case {
    std::int32_t stopAfter;
    std::string text;
  };
  const Case cases[] = {
      {1, Written("0", 10)},      {5, Written("03141", 6)},
      {6, Written("03141", 6)},  // the 9 is held
      {7, Written("0314159", 4)}, {9, Written("031415926", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stop after pass " << c.stopAfter);
    terminated = false;
    PassProbe::passes = 0;
    PassProbe::stopAfter = c.stopAfter;
    EXPECT_EQ(ProbedCalcPi(10), c.text);
    EXPECT_EQ(PassProbe::passes, c.stopAfter);
  }
}

// The writer holds a run of nines until the digit after it says whether a carry turns them to
// zeros; each case puts its digits into a text of `size` places, "0" standing for the place
// before the first digit.
TEST(PiDigitWriterTest, NinesAreHeldUntilTheNextDigitDecidesThem) {
  struct Case {
    const char* what;
    int size;
    std::vector<int> digits;
    std::string written;  // after the digits, before Finish, without the unwritten places
    int position;
    int held;
    int predigit;
    std::string finished;  // after Finish
  };
  const Case cases[] = {
      {"nines held until the next digit", 6, {3, 9, 9, 5}, "0399", 5, 0, 5, "03995"},
      {"a carry raises the predigit and zeroes the held nines",
       6,
       {3, 9, 9, 10},
       "0400",
       5,
       0,
       0,
       "04000"},
      {"nines held at the end stay unwritten", 4, {3, 9, 9}, "0", 2, 2, 3, "03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = Unwritten(c.size);
    PiDigitWriter writer(text);
    for (int digit : c.digits) {
      writer.Put(digit);
    }
    EXPECT_EQ(text, c.written + Unwritten(c.size - static_cast<int>(c.written.size())));
    EXPECT_EQ(writer.position(), c.position);
    EXPECT_EQ(writer.held(), c.held);
    EXPECT_EQ(writer.predigit(), c.predigit);
    writer.Finish();
    EXPECT_EQ(text, c.finished + Unwritten(c.size - static_cast<int>(c.finished.size())));
  }
}

TEST_F(CalcPiTest, DigitCountBeyond32BitArithmeticIsRefused) {
  std::string text = "untouched";
  EXPECT_THROW(CalcPi(INT32_MAX, text, terminated), std::length_error);
  EXPECT_EQ(text, "untouched");
}

}  // namespace
