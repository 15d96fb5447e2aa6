// Saving a completed test into the run history, from the console runner and from the window
// alike: the same report as --json writes, replaced whole or not at all.
#pragma once

#include <string>

#include "app/TestRecords.h"
#include "reports/History.h"
#include "reports/JsonReport.h"
#include "reports/MachineFacts.h"
#include "reports/RunRecord.h"

// Writes the report as the history's next run. False, with the reason in `error`, when it
// cannot; the caller's test is not affected either way. `savedPath`: where it went. `options`:
// the test's settings, as the report's "options" holds them.
bool SaveToHistory(const THistory& history, const TTestSettings& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error);
