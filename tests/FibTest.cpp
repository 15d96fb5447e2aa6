#include <atomic>
#include <cstdint>

#include <gtest/gtest.h>

#include "workloads/FibKernel.h"

namespace {

using workloads::BasicFib;
using workloads::Fib;

// Counts calls and, once the count reaches stopAt, raises the stop flag from inside the call
// that is just starting, as another thread could at any moment.
struct CountingProbe {
  static inline std::int64_t calls = 0;
  static inline std::int64_t stopAt = -1;
  static inline std::atomic<bool>* flag = nullptr;

  static void OnCall() noexcept {
    ++calls;
    if (calls == stopAt) {
      flag->store(true, std::memory_order_relaxed);
    }
  }
};

class FibTest : public testing::Test {
 protected:
  void SetUp() override {
    CountingProbe::calls = 0;
    CountingProbe::stopAt = -1;
    CountingProbe::flag = &terminated;
  }

  std::int32_t CountedFib(std::int32_t k) { return BasicFib<CountingProbe>(k, terminated); }

  std::atomic<bool> terminated{false};
};

TEST_F(FibTest, ValuesAndCallCounts) {
  struct Case {
    std::int32_t k;
    std::int32_t value;
    std::int64_t calls;
  };
  const Case cases[] = {
      {1, 1, 1},  {2, 1, 1},         {0, 1, 1},
      {-5, 1, 1}, {INT32_MIN, 1, 1}, {3, 2, 3},
      {4, 3, 5},  {10, 55, 109},     {30, 832040, 2 * 832040 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k);
    CountingProbe::calls = 0;
    EXPECT_EQ(CountedFib(c.k), c.value);
    EXPECT_EQ(CountingProbe::calls, c.calls);
    EXPECT_EQ(Fib(c.k, terminated), c.value);
  }
}

TEST_F(FibTest, RealKernelMatchesTheSeries) {
  std::int32_t previous = 1;
  std::int32_t current = 1;
  for (std::int32_t k = 3; k <= 32; ++k) {
    const std::int32_t next = previous + current;
    previous = current;
    current = next;
    ASSERT_EQ(Fib(k, terminated), current) << "k = " << k;
  }
}

// F(47) = F(46) + F(45) = 2,971,215,073 leaves the int32 range; the kernel's addition wraps
// instead of overflowing (UBSan would stop on a signed overflow).
TEST_F(FibTest, SumWrapsAroundPastF46) {
  EXPECT_EQ(workloads::WrappingAdd(1836311903, 1134903170), -1323752223);
  EXPECT_EQ(workloads::WrappingAdd(INT32_MAX, 1), INT32_MIN);
}

TEST_F(FibTest, StopBeforeTheCallReturnsAfterOneCall) {
  terminated = true;
  for (const std::int32_t k : {1, 3, 30, 46, INT32_MAX}) {
    CountingProbe::calls = 0;
    CountedFib(k);
    EXPECT_EQ(CountingProbe::calls, 1) << "k = " << k;
  }
}

TEST_F(FibTest, StopDuringTheComputationEndsWithinKFurtherCalls) {
  constexpr std::int32_t k = 30;
  constexpr std::int64_t fullCalls = 2 * 832040 - 1;
  for (const std::int64_t stopAt :
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{29}, std::int64_t{30}, std::int64_t{1000},
        fullCalls / 2, fullCalls - 1}) {
    SCOPED_TRACE(testing::Message() << "stop at call " << stopAt);
    terminated = false;
    CountingProbe::calls = 0;
    CountingProbe::stopAt = stopAt;
    CountedFib(k);
    EXPECT_TRUE(terminated.load());
    EXPECT_LE(CountingProbe::calls - stopAt, k);
  }
}

// The benchmark's default argument, uninstrumented: 3,672,623,805 calls, about 5 s in an
// optimised build. Sanitizer and unoptimised builds are several times slower, so it runs only
// in an optimised build without sanitizers (filter it out with --gtest_filter=-FibFullRun.*).
TEST(FibFullRun, DefaultArgument46) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
  GTEST_SKIP() << "takes too long in sanitizer or unoptimised builds";
#else
  std::atomic<bool> terminated{false};
  EXPECT_EQ(Fib(46, terminated), 1836311903);
#endif
}

}  // namespace
