// A placed worker's `processor` object in the JSON report.
#include <gtest/gtest.h>

#include "reports/WorkerProcessor.h"

namespace {

// Three classes, as on an ARM machine with a prime core: 0-3 little, 4-6 big, 7 prime.
plat::TProcessorTopology ThreeClasses() {
  plat::TProcessorTopology t;
  for (int n = 0; n < 8; ++n) {
    t.processors.push_back({n, 0, n, n, n < 4 ? 0 : n < 7 ? 1 : 2});
  }
  // Kept in step with the class numbers 0 to 2 given above; the single-class case below changes
  // both together.
  t.classes = 3;
  return t;
}

TEST(WorkerProcessorTest, ClassOfThePinnedProcessorElseWhereItEnded) {
  const plat::TProcessorTopology t = ThreeClasses();
  EXPECT_EQ(DescribeWorker(t, 7, 7, 7, plat::TSpeedRequest::granted),
            (TWorkerProcessor{7, 7, 7, "performance", plat::TSpeedRequest::granted}));
  // Not pinned, started on 6 and ended on 2: the class is that of 2, a little core. In the next
  // case the pinned processor 5 decides although start and end are unknown (-1).
  EXPECT_EQ(DescribeWorker(t, std::nullopt, 6, 2, std::nullopt).coreClass, "efficiency");
  EXPECT_EQ(DescribeWorker(t, 5, -1, -1, std::nullopt).coreClass, "intermediate");
  EXPECT_EQ(DescribeWorker(t, std::nullopt, -1, -1, std::nullopt).coreClass, "");
  plat::TProcessorTopology one = t;
  for (plat::TLogicalProcessor& p : one.processors) {
    p.coreClass = 0;
  }
  one.classes = 1;
  // With a single class there is nothing to tell apart, so even a pinned worker gets no class
  // name.
  EXPECT_EQ(DescribeWorker(one, 7, 7, 7, std::nullopt).coreClass, "");
}

TEST(WorkerProcessorTest, JsonObject) {
  EXPECT_EQ(ProcessorJson({5, 5, 5, "performance", plat::TSpeedRequest::granted}).dump(),
            R"({"start":5,"end":5,"class":"performance","pinned":5,"full_speed":"granted"})");
  // Unknown values are written as null, but "full_speed" is left out altogether when no request
  // was made. Processor 0 is a real number and stays 0.
  EXPECT_EQ(ProcessorJson({std::nullopt, 0, -1, "", std::nullopt}).dump(),
            R"({"start":0,"end":null,"class":null,"pinned":null})");
  EXPECT_EQ(ProcessorJson({1, 1, 1, "", plat::TSpeedRequest::unsupported}).dump(),
            R"({"start":1,"end":1,"class":null,"pinned":1,"full_speed":"unsupported"})");
}

}  // namespace
