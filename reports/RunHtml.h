// The HTML report of a run, from the run's records: the machine, the lines, the summary, the
// times per iteration, the comparison with a baseline and the clock during the run.
#pragma once

#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "reports/HtmlReport.h"
#include "reports/MachineFacts.h"
#include "reports/RunRecord.h"

struct TRunHtmlInput {
  const TTestSettings& settings;
  const TRunRecord& record;
  const TLineKeeper& lines;
  std::string baselineName;                   // empty without a baseline
  std::vector<TWorkloadComparison> baseline;  // each workload against it
  const TMachineFacts& machine;
  // A --scaling run against a scaling baseline: the comparison copy count by copy count, as
  // the terminal shows it (ScalingBaselineLines).
  std::vector<std::string> scalingBaseline{};
};

THtmlPage HtmlPageForRun(const TRunHtmlInput& input);
