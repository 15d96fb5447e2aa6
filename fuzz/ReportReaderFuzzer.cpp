// Reports read back on any text, then compared as --baseline and --compare compare them.
// Fields, split at 0x01: the baseline's text, then the other report's (the baseline again
// when there is no second field). A report is either refused with EReportRefused or gives
// times that every comparison turns into finite numbers. Cutting a valid document's long texts
// keeps it valid JSON.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "reports/JsonTextCut.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"

namespace {

bool Sound(const TSampleStats& s) {
  return s.count > 0 && std::isfinite(static_cast<double>(s.mean)) && s.mean > 0.0L &&
         std::isfinite(static_cast<double>(s.standardDeviation)) && s.standardDeviation >= 0.0L;
}

bool Read(const std::string& text, TLoadedReport& report) {
  try {
    report = ParseReport(text, "fuzz.json");
  } catch (const EReportRefused&) {
    return false;
  }
  if (report.workloads.empty() || report.workloads.size() > 2) {
    fuzz::Fail("a report without its workloads");
  }
  for (const TReportWorkload& w : report.workloads) {
    if (!Sound(w.seconds) ||
        (w.meanScore && !(std::isfinite(static_cast<double>(*w.meanScore)) && *w.meanScore >= 0))) {
      fuzz::Fail("a time or score no comparison can use");
    }
  }
  return true;
}

std::vector<TWorkload> Keys(const TLoadedReport& report) {
  std::vector<TWorkload> keys;
  for (const TReportWorkload& w : report.workloads) {
    keys.push_back(w.workload);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = fuzz::Fields(data, size, '\x01');
  if (nlohmann::json::accept(fields[0])) {
    std::string cut = fields[0];
    CutLongJsonStrings(cut, 3);
    if (!nlohmann::json::accept(cut)) {
      fuzz::Fail("valid JSON made invalid by cutting its long texts");
    }
  }
  TLoadedReport baseline;
  TLoadedReport other;
  if (!Read(fields[0], baseline) || !Read(fields.size() > 1 ? fields[1] : fields[0], other)) {
    return 0;
  }
  if (!IncomparableReason(baseline, {baseline.fibN, Keys(baseline)}).empty()) {
    fuzz::Fail("a report not comparable with its own run");
  }
  IncomparableReason(baseline, {other.fibN, Keys(other)});

  for (const TWorkloadComparison& c : CompareWithBaseline(baseline, other.workloads)) {
    const TComparison& r = c.result;
    if (!std::isfinite(static_cast<double>(r.ratio)) || r.ratio < 1.0L ||
        !std::isfinite(static_cast<double>(r.ratioUncertainty)) ||
        !std::isfinite(static_cast<double>(r.changePercent)) ||
        (r.verdict != TVerdict::tooFewIterations && !(r.pValue >= 0.0L && r.pValue <= 1.0L))) {
      fuzz::Fail("a comparison of sound times that is not finite");
    }
  }
  BaselineLines(baseline, CompareWithBaseline(baseline, other.workloads), true);
  for (const bool blocks : {false, true}) {
    const TReportTable table = CompareReports({baseline, other}, blocks);
    ReportTableLines(table);
    ReportTableCsv(table);
    ReportTableMarkdown(table);
  }
  return 0;
}
