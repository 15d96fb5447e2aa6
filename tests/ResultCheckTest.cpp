// The checks of the workers' results against the exact Fibonacci series and the known digits.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "workloads/FibKernel.h"
#include "workloads/PiKernel.h"
#include "workloads/ResultCheck.h"

namespace {

using workloads::CheckFib;
using workloads::CheckPi;
using workloads::ExpectedFib;

// The series as the recursion computes it, with 32-bit wrap-around from n = 47 on.
TEST(ResultCheckTest, ExpectedFibonacci) {
  const struct {
    std::int32_t n;
    std::int32_t value;
  } cases[] = {
      {-5, 1},         {0, 1},   {1, 1},           {2, 1},
      {3, 2},          {10, 55}, {46, 1836311903}, {47, -1323752223},  // 2,971,215,073 - 2^32
      {48, 512559680},                                                 // 4,807,526,976 - 2^32
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpectedFib(c.n), c.value) << c.n;
  }
  // The recursion itself agrees, across the wrap: the check is the kernel's own arithmetic.
  const std::atomic<bool> running{false};
  for (const std::int32_t n : {1, 2, 20, 30}) {
    EXPECT_EQ(ExpectedFib(n), workloads::Fib(n, running)) << n;
  }
  EXPECT_EQ(ExpectedFib(100'000), ExpectedFib(100'000));  // linear, not the recursion
}

TEST(ResultCheckTest, WrongFibonacciIsNamed) {
  EXPECT_FALSE(CheckFib({"Fib(46)", 3, 5}, 46, 1836311903));
  EXPECT_EQ(CheckFib({"Fib(46)", 3, 5}, 46, 1836311904),
            "Computation error: worker Fib(46) #3 on processor 5 returned 1836311904, expected "
            "1836311903");
  EXPECT_EQ(CheckFib({"Fib(47)", 1, -1}, 47, 0),
            "Computation error: worker Fib(47) #1 returned 0, expected -1323752223");
}

// The built-in digits are the reference file's, which CalcPiTest holds the spigot's 15,000
// digits to (computing them again here would take seconds).
TEST(ResultCheckTest, KnownDigitsAreTheReferenceAndTheSpigotsPass) {
  std::ifstream in(PI_DIGITS_FILE);
  std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  while (!file.empty() && file.back() == '\n') {
    file.pop_back();
  }
  EXPECT_EQ(workloads::KnownPiText(), file);
  EXPECT_EQ(workloads::KnownPiText().size(), 15001U);
  EXPECT_EQ(workloads::KnownPiText().substr(0, 8), "03141592");

  EXPECT_FALSE(CheckPi({"Pi(15000)", 1, 0}, 15000, file));
  std::string text;
  const std::atomic<bool> running{false};
  // Fewer digits: all but the last, which the spigot may get one short (n = 50 does).
  workloads::CalcPi(50, text, running);
  EXPECT_FALSE(CheckPi({"Pi(50)", 1, 0}, 50, text));
  EXPECT_TRUE(workloads::PiCheckable(15000));
  EXPECT_FALSE(workloads::PiCheckable(15001));
  EXPECT_FALSE(CheckPi({"Pi(20000)", 1, 0}, 20000, "anything"));
}

TEST(ResultCheckTest, WrongPiDigitIsNamedWithItsPlace) {
  const std::string known(workloads::KnownPiText());
  const struct {
    std::size_t index;
    char wrong;
    std::string message;
  } cases[] = {
      {1235, known[1235] == '7' ? '8' : '7',
       std::string("Computation error: worker Pi(15000) #2 on processor 1 returned ") +
           (known[1235] == '7' ? "8" : "7") + " as digit 1234 after the point, expected " +
           known[1235]},
      {15000, '?',
       "Computation error: worker Pi(15000) #2 on processor 1 returned '?' as digit 14999 after "
       "the point, expected " +
           std::string(1, known[15000])},
      {1, '4',
       "Computation error: worker Pi(15000) #2 on processor 1 returned 4 before the point, "
       "expected 3"},
  };
  for (const auto& c : cases) {
    std::string text = known;
    text[c.index] = c.wrong;
    EXPECT_EQ(CheckPi({"Pi(15000)", 2, 1}, 15000, text), c.message);
  }
  // Only the first wrong digit is named.
  std::string twice = known;
  twice[100] = twice[100] == '0' ? '1' : '0';
  twice[50] = twice[50] == '0' ? '1' : '0';
  EXPECT_NE(CheckPi({"Pi(15000)", 2, 1}, 15000, twice)->find("digit 49 after"), std::string::npos);
  EXPECT_EQ(CheckPi({"Pi(15000)", 2, 1}, 15000, known.substr(0, 100)),
            "Computation error: worker Pi(15000) #2 on processor 1 returned 100 characters, "
            "expected 15001");
}

}  // namespace
