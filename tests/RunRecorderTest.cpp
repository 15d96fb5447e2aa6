// The one recorder both programs hand the form's records to: each completion counted once into
// the statistics, the times per iteration under the form's own iteration numbers, a disturbed
// worker named as the test's settings run it, and the clock's readings kept at the end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reports/JsonReport.h"
#include "reports/RunRecorder.h"

namespace {

using Json = nlohmann::json;

TEST(RunRecorderTest, EachCompletionIsRecordedOnceUnderItsIteration) {
  std::vector<TRunWarning> given;
  TRunRecorder recorder(std::string(), [&given](const TRunWarning& w) { given.push_back(w); });
  recorder.Start({2, 30, true, true, 1, true});
  recorder.FollowClock([] { return plat::TProcessorClockReading{3000.0, 50.0}; }, true);
  recorder.ReadClock(0.0, 1);
  // Iteration 2's Fibonacci worker computed for half its time: it was disturbed.
  const TWorkerResult results[] = {
      {1, TWorkload::wlFib, 30, 0.5L, 0.5L, std::nullopt},
      {1, TWorkload::wlPi, 15000, 60.0L, 60.0L, 991.3},
      {2, TWorkload::wlPi, 15000, 62.0L, std::nullopt, 959.3},
      {2, TWorkload::wlFib, 30, 0.5L, 0.25L, std::nullopt},
  };
  for (const TWorkerResult& result : results) {
    recorder.Add(result);
  }
  recorder.ReadClock(1.0, 2);
  recorder.StopClock();
  recorder.End({true, 62.5L, std::nullopt, std::nullopt});

  const TRunRecord& record = recorder.Record();
  EXPECT_EQ(record.workloads.at(TWorkload::wlPi).seconds.Count(), 2u);
  EXPECT_EQ(record.workloads.at(TWorkload::wlPi).scores.Count(), 2u);
  EXPECT_EQ(record.workloads.at(TWorkload::wlFib).seconds.Count(), 2u);
  EXPECT_EQ(record.workloads.at(TWorkload::wlFib).scores.Count(), 0u);
  ASSERT_EQ(given.size(), 1u);  // through the sink, which records it itself
  EXPECT_TRUE(record.warnings.empty());
  EXPECT_EQ(given[0].kind, TWarningKind::disturbed);
  EXPECT_EQ(given[0].message.rfind("Fib(30): 1 of 2 workers was ", 0), 0u) << given[0].message;
  ASSERT_TRUE(record.clock.available);
  EXPECT_EQ(record.clock.samples.size(), 2u);

  ASSERT_NE(recorder.Log(), nullptr);
  const Json report =
      Json::parse(JsonReport(recorder.Settings(), record, *recorder.Log(), TMachineFacts{}));
  EXPECT_EQ(report.at("options"), (Json{{"iterations", 2},
                                        {"fib_n", 30},
                                        {"workloads", {"pi", "fib"}},
                                        {"quiet", true},
                                        {"warmup", 1},
                                        {"copies", {{"pi", 1}, {"fib", 1}}}}));
  const Json& iterations = report.at("iterations");
  ASSERT_EQ(iterations.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(iterations[k].at("index"), k + 1);
    ASSERT_EQ(iterations[k].at("workers").size(), 2u);
    // In the order they completed.
    EXPECT_EQ(iterations[k].at("workers")[0].at("workload"), k == 0 ? "fib" : "pi");
  }
}

// Without a sink a warning is recorded; without a spool no times per iteration are kept.
TEST(RunRecorderTest, ByDefaultAWarningIsRecordedAndNoSpoolIsKept) {
  TRunRecorder recorder(std::nullopt);
  EXPECT_EQ(recorder.Log(), nullptr);
  recorder.Start({1, 46, false, true});
  recorder.Add({1, TWorkload::wlFib, 46, 100.0L, 10.0L, 1117.2});
  EXPECT_TRUE(recorder.Record().warnings.empty());  // told of at the end, once
  recorder.End({true, 100.0L, std::nullopt, std::nullopt});
  ASSERT_EQ(recorder.Record().warnings.size(), 1u);
  EXPECT_EQ(recorder.Record().warnings[0].message.rfind("Fib(46): 1 of 1 worker", 0), 0u)
      << recorder.Record().warnings[0].message;
  recorder.StopClock();  // never followed: the report says the clock was not available
  EXPECT_FALSE(recorder.Record().clock.available);
}

}  // namespace
