// The --fail-if-slower gate as a JUnit XML report, the form CI servers show test results in:
// one test suite, one test case per workload compared with the baseline. A workload the gate
// failed (significantly slower by more than the allowed percentage) is a failed case whose
// message is its verdict line; one too few iterations gave no verdict for is skipped; every
// other case passed, with its verdict line as its output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/ExportedMachine.h"
#include "reports/ReportComparison.h"

struct TGateVerdicts {
  std::string baselinePath;  // as the user named it
  long double percent;       // --fail-if-slower's
  std::vector<TWorkloadComparison> comparisons;
};

// The whole document, in UTF-8, ending in a newline.
std::string JunitXml(const TExportedMachine& machine, const TGateVerdicts& gate);

// Text for XML 1.0 content or attribute values: valid UTF-8 (an ill-formed sequence becomes
// U+FFFD), without the characters XML 1.0 forbids (C0 controls other than tab, line feed and
// carriage return; U+FFFE and U+FFFF), with &, <, >, " and ' escaped, and tab, line feed and
// carriage return written as character references, which an attribute value keeps (a parser
// turns them into spaces when written as they are).
std::string XmlText(std::string_view text);
