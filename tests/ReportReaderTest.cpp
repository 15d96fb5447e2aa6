#include <gtest/gtest.h>

#include <csignal>

#include <nlohmann/json.hpp>

#include "platform/system/Interrupt.h"
#include "reports/JsonTextCut.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"

namespace {

using Json = nlohmann::json;

// A report of this program's current format with the fields a comparison reads; each test
// changes what it is about.
Json CurrentReport() {
  return Json::parse(R"({
    "program": "Tandrel Threads Benchmark", "version": "v0.11", "report_format": 2,
    "timestamp": "2026-12-16T06:42:03Z",
    "system": {"processor_name": "Example CPU", "host_name": "bench-1"},
    "options": {"iterations": 3, "fib_n": 46, "workloads": ["pi", "fib"], "quiet": false},
    "iterations": [],
    "summary": {
      "pi": {"seconds": {"count": 3, "mean": 100.0, "median": 100.0, "minimum": 99.0,
                         "maximum": 101.0, "standard_deviation": 1.0},
             "score": {"count": 3, "mean": 1153.3}},
      "fib": {"seconds": {"count": 3, "mean": 90.0, "median": 90.0, "minimum": 89.0,
                          "maximum": 91.0, "standard_deviation": 1.0},
              "score": {"count": 3, "mean": 1241.3}}
    },
    "interrupted": false, "errors": []
  })");
}

// The same report with the iterations its summary was computed from: 99, 100 and 101 s of Pi,
// 89, 90 and 91 s of Fib(46).
Json MeasuredReport() {
  Json document = CurrentReport();
  document["iterations"] = Json::array();
  for (int i = 0; i < 3; ++i) {
    document["iterations"].push_back(
        {{"index", i + 1},
         {"workers",
          {{{"workload", "fib"}, {"argument", 46}, {"seconds", 89.0 + i}, {"score", 1241.3}},
           {{"workload", "pi"}, {"argument", 15000}, {"seconds", 99.0 + i}, {"score", 1153.3}}}}});
  }
  return document;
}

// A workload's summary moved to another mean, its spread kept: a report that still adds up.
void SetMean(Json& document, const char* workload, double mean) {
  Json& seconds = document["summary"][workload]["seconds"];
  seconds["mean"] = mean;
  seconds["median"] = mean;
  seconds["minimum"] = mean - 1.0;
  seconds["maximum"] = mean + 1.0;
}

TLoadedReport Parse(const Json& document) {
  return ParseReport(document.dump(), "r.json");
}

// The current report's text with `workloads` as its 'options.workloads'.
std::string WithWorkloads(const std::string& workloads) {
  std::string text = CurrentReport().dump();
  const std::string current = R"("workloads":["pi","fib"])";
  return text.replace(text.find(current), current.size(), "\"workloads\":" + workloads);
}

std::string RefusalOf(const std::string& text) {
  try {
    ParseReport(text, "r.json");
  } catch (const EReportRefused& refusal) {
    return refusal.what();
  }
  return "(accepted)";
}

TEST(ReportReaderTest, ReadsTheCurrentFormatFromItsSummary) {
  const TLoadedReport report = Parse(CurrentReport());
  EXPECT_EQ(report.formatVersion, 2);
  EXPECT_EQ(report.hostName, "bench-1");
  EXPECT_EQ(report.processorName, "Example CPU");
  EXPECT_EQ(report.fibN, 46);
  ASSERT_EQ(report.workloads.size(), 2U);
  EXPECT_EQ(report.workloads[0].workload, TWorkload::wlPi);
  EXPECT_EQ(report.workloads[0].argument, 15000);
  EXPECT_EQ(report.workloads[0].seconds.count, 3U);
  EXPECT_EQ(report.workloads[0].seconds.mean, 100.0L);
  EXPECT_EQ(report.workloads[1].argument, 46);
  EXPECT_DOUBLE_EQ(static_cast<double>(*report.workloads[1].meanScore), 1241.3);
}

// A report written before the format had a version: no host name, and its times are taken
// from the iterations when it has no summary.
TEST(ReportReaderTest, AcceptsTheFirstFormat) {
  const TLoadedReport example = ReadReport(TEST_DATA_DIR "/report-format1.json");
  EXPECT_EQ(example.formatVersion, 1);
  EXPECT_EQ(example.hostName, "");
  EXPECT_EQ(example.processorName, "Example 8-Core Processor");
  ASSERT_EQ(example.workloads.size(), 2U);
  EXPECT_NEAR(static_cast<double>(example.workloads[0].seconds.mean), 113.1385, 1e-9);
  EXPECT_NEAR(static_cast<double>(example.workloads[0].seconds.standardDeviation), 1.035911, 1e-9);

  Json bare = CurrentReport();
  bare.erase("report_format");
  bare.erase("summary");
  bare["options"]["workloads"] = {"fib"};
  bare["options"]["fib_n"] = 30;
  bare["iterations"] = Json::parse(R"([
    {"index": 1, "workers": [{"workload": "fib", "argument": 30, "seconds": 2.0, "score": null}]},
    {"index": 2, "workers": [{"workload": "fib", "argument": 30, "seconds": 4.0, "score": null}]}
  ])");
  const TLoadedReport report = Parse(bare);
  ASSERT_EQ(report.workloads.size(), 1U);
  EXPECT_EQ(report.workloads[0].seconds.count, 2U);
  EXPECT_EQ(report.workloads[0].seconds.mean, 3.0L);
  EXPECT_NEAR(static_cast<double>(report.workloads[0].seconds.standardDeviation),
              1.4142135623730951, 1e-15);
  EXPECT_FALSE(report.workloads[0].meanScore);  // unscored n

  // A summary of one workload only: the other's times still come from the iterations.
  Json half = CurrentReport();
  half["summary"].erase("fib");
  half["iterations"] = Json::parse(R"([
    {"index": 1, "workers": [{"workload": "fib", "argument": 46, "seconds": 80.0, "score": 1.0}]}
  ])");
  const TLoadedReport mixed = Parse(half);
  ASSERT_EQ(mixed.workloads.size(), 2U);
  EXPECT_EQ(mixed.workloads[0].seconds.mean, 100.0L);  // from the summary
  EXPECT_EQ(mixed.workloads[1].seconds.mean, 80.0L);   // from the iterations
  EXPECT_EQ(mixed.workloads[1].seconds.count, 1U);
}

// What a reader leaves out of a large report changes nothing of what it reads.
TEST(ReportReaderTest, TheMembersLeftOutChangeNothing) {
  Json large = CurrentReport();
  large["system"]["cores"] = Json::array({1, 2, {{"x", "y"}}});
  large["system"]["host_name"] = "bench-2";
  large["warnings"] = Json::array({{{"kind", "clock"}, {"message", "fell"}}});
  large["clock_samples"] = {{"available", true}, {"samples", Json::array({{{"mhz", 3000}}})}};
  large["iterations"] = MeasuredReport()["iterations"];
  large["iterations"][0]["cpu"] = Json::array({1, 2, {{"x", "y"}}});
  const TLoadedReport report = Parse(large);
  EXPECT_EQ(report.hostName, "bench-2");
  EXPECT_EQ(report.processorName, "Example CPU");
  ASSERT_EQ(report.workloads.size(), 2U);
  EXPECT_NEAR(static_cast<double>(report.workloads[0].seconds.mean), 100.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(report.workloads[1].seconds.mean), 90.0, 1e-12);
}

TEST(ReportReaderTest, RefusesMalformedAndForeignReports) {
  auto changed = [](auto change) {
    Json document = CurrentReport();
    change(document);
    return document.dump();
  };
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"{\"program\": \"Tandrel", "'r.json': malformed report: not JSON (parse error"},
      {"", "'r.json': malformed report: not JSON"},
      {"[1, 2]", "'r.json': not a report of the Tandrel Threads Benchmark"},
      {R"({"program": "another benchmark", "results": []})",
       "'r.json': not a report of the Tandrel Threads Benchmark"},
      {changed([](Json& d) { d["report_format"] = 3; }),
       "'r.json': the report's format version 3 differs from this program's (2)"},
      {changed([](Json& d) { d["report_format"] = "2"; }),
       "'r.json': malformed report: 'report_format' is not a whole number"},
      {changed([](Json& d) { d.erase("options"); }),
       "'r.json': malformed report: 'options' is missing or not an object"},
      {changed([](Json& d) { d["options"]["fib_n"] = "46"; }),
       "'r.json': malformed report: 'options.fib_n' is missing or not a whole number"},
      {changed([](Json& d) {
         d["options"]["workloads"] = {"pi", "sort"};
       }),
       "'r.json': malformed report: unknown workload \"sort\" in 'options.workloads'"},
      {changed([](Json& d) { d["options"]["workloads"] = Json::array(); }),
       "'r.json': malformed report: 'options.workloads' is empty"},
      {changed([](Json& d) { d["summary"]["pi"]["seconds"]["mean"] = nullptr; }),
       "'r.json': malformed report: 'summary.pi.seconds.mean' is missing or not a number"},
      {changed([](Json& d) { d["summary"]["fib"]["seconds"]["count"] = 0; }),
       "'r.json': the report holds no completed time for Fib(46)"},
      {changed([](Json& d) { d["interrupted"] = true; }),
       "'r.json': the report's test was interrupted"},
      // Values that ended the program with an uncaught exception or a stack overflow.
      {changed([](Json& d) { d["interrupted"] = nullptr; }),
       "'r.json': malformed report: 'interrupted' is not true or false"},
      {R"({"program": "Tandrel Threads Benchmark", "notes": [1e400]})",
       "'r.json': malformed report: number overflow parsing '1e400'"},
      {WithWorkloads(std::string(1'000'000, '[') + std::string(1'000'000, ']')),
       "'r.json': malformed report: nested deeper than 16 levels"},
      {WithWorkloads(R"(["pi", [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]])"),
       "'r.json': malformed report: nested deeper than 16 levels"},
      // The members a reader leaves out are parsed all the same.
      {changed([](Json& d) {
         d["clock_samples"] = Json::parse(std::string(20, '[') + std::string(20, ']'));
       }),
       "'r.json': malformed report: nested deeper than 16 levels"},
      {changed([](Json& d) {
         d["iterations"] = Json::parse(std::string(20, '[') + std::string(20, ']'));
       }),
       "'r.json': malformed report: nested deeper than 16 levels"},
      {R"({"program": "Tandrel Threads Benchmark", "warnings": [{"kind": 1,}]})",
       "'r.json': malformed report: not JSON (parse error"},
      {WithWorkloads(R"(["pi", {"key": "a very long text that is not a workload at all"}])"),
       "'r.json': malformed report: unknown workload {\"key\":\"a very long text that is "
       "not a w... in 'options.workloads'"},
      // Numbers that wrapped into a valid one, and times a comparison cannot use.
      {changed([](Json& d) { d["report_format"] = (std::uint64_t{1} << 32) + 2; }),
       "'r.json': the report's format version 4294967298 differs from this program's (2)"},
      {changed([](Json& d) { d["report_format"] = -1; }),
       "'r.json': the report's format version -1 differs"},
      {changed([](Json& d) { d["options"]["fib_n"] = 100'001; }),
       "'r.json': malformed report: 'options.fib_n' is out of range (100001)"},
      {changed([](Json& d) { d["summary"]["pi"]["seconds"]["count"] = -3; }),
       "'r.json': malformed report: 'summary.pi.seconds.count' is out of range (-3)"},
      {changed([](Json& d) { d["summary"]["pi"]["seconds"]["mean"] = -100.0; }),
       "'r.json': malformed report: 'summary.pi.seconds.mean' is negative"},
      {changed([](Json& d) { d["summary"]["fib"]["seconds"]["standard_deviation"] = -1.0; }),
       "'r.json': malformed report: 'summary.fib.seconds.standard_deviation' is negative"},
      {changed([](Json& d) { d["summary"]["pi"]["seconds"]["mean"] = 1e300; }),
       "'r.json': malformed report: 'summary.pi.seconds.mean' is out of range (1e+300)"},
      {changed([](Json& d) { d["summary"]["pi"]["seconds"]["mean"] = 1e-300; }),
       "'r.json': malformed report: the mean time of Pi(15000) is below a nanosecond"},
      {changed([](Json& d) { d["summary"]["pi"]["score"]["mean"] = -1153.3; }),
       "'r.json': malformed report: 'summary.pi.score.mean' is negative"},
      {changed([](Json& d) {
         d.erase("summary");
         d["iterations"] = Json::parse(R"([{"workers": [
           {"workload": "pi", "seconds": 30.0}, {"workload": "fib", "seconds": 20.0},
           {"workload": "pi", "seconds": -10.0}]}])");
       }),
       "'r.json': malformed report: 'iterations[].workers[].seconds' is negative"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf(c.text).rfind(c.reason, 0), 0U)
        << c.text << "\n  gave: " << RefusalOf(c.text);
  }
  try {
    ReadReport(TEST_DATA_DIR "/no-such-report.json");
    ADD_FAILURE() << "a missing file was read";
  } catch (const EReportRefused& refusal) {
    // Then the system's reason, in its own words.
    EXPECT_EQ(std::string(refusal.what())
                  .rfind("'" TEST_DATA_DIR "/no-such-report.json': cannot be read: ", 0),
              0U)
        << refusal.what();
  }
}

// Reports that are valid JSON, with every value in its range, whose figures contradict each
// other or the data they were computed from. A count of 2^31 - 1 over three iterations made a
// spread of 1 s look like certainty and turned "no significant difference" into "faster".
TEST(ReportReaderTest, RefusesReportsThatDoNotAddUp) {
  auto measured = [](auto change) {
    Json document = MeasuredReport();
    change(document);
    return document.dump();
  };
  auto summarized = [](auto change) {  // a summary without the iterations behind it
    Json document = CurrentReport();
    change(document);
    return document.dump();
  };
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {measured([](Json& d) { d["summary"]["pi"]["seconds"]["count"] = 2147483647; }),
       "'r.json': malformed report: 'summary.pi.seconds.count' is 2147483647, but the report's "
       "iterations hold 3 times of pi"},
      {summarized([](Json& d) { d["summary"]["pi"]["seconds"]["count"] = 2147483647; }),
       "'r.json': malformed report: 'summary.pi.seconds.count' (2147483647) is more than "
       "'options.iterations' (3)"},
      {summarized([](Json& d) { d["summary"]["fib"]["seconds"]["mean"] = 80.0; }),
       "'r.json': malformed report: 'summary.fib.seconds.mean' (80) lies outside its minimum and "
       "maximum"},
      {measured([](Json& d) { SetMean(d, "fib", 80.0); }),
       "'r.json': malformed report: 'summary.fib.seconds.mean' is 80, but the report's iterations "
       "give 90"},
      {measured([](Json& d) { d["summary"]["pi"]["seconds"]["standard_deviation"] = 0.001; }),
       "'r.json': malformed report: 'summary.pi.seconds.standard_deviation' is 0.001, but the "
       "report's iterations give 1"},
      {measured([](Json& d) { d["summary"]["pi"]["score"]["mean"] = 2000.0; }),
       "'r.json': malformed report: 'summary.pi.score.mean' is 2000, but the report's iterations "
       "give 1153.3"},
      {summarized([](Json& d) {
         d["summary"]["fib"]["seconds"]["minimum"] = 95.0;
         d["summary"]["fib"]["seconds"]["maximum"] = 85.0;
       }),
       "'r.json': malformed report: 'summary.fib.seconds.minimum' (95) is above "
       "'summary.fib.seconds.maximum' (85)"},
      {summarized([](Json& d) { d["summary"]["pi"]["seconds"]["standard_deviation"] = 5.0; }),
       "'r.json': malformed report: 'summary.pi.seconds.standard_deviation' (5) is wider than 3 "
       "times between its minimum and maximum can spread"},
      {measured([](Json& d) { d["iterations"][1]["workers"][0]["argument"] = 30; }),
       "'r.json': malformed report: 'iterations[].workers[].argument' of fib is 30, but "
       "'options.fib_n' is 46"},
      {measured([](Json& d) { d["iterations"][2]["workers"][1]["argument"] = 100; }),
       "'r.json': malformed report: 'iterations[].workers[].argument' of pi is 100, but Pi always "
       "runs to 15000 digits"},
      {measured([](Json& d) { d["iterations"][0]["workers"][1]["argument"] = "15000"; }),
       "'r.json': malformed report: 'iterations[].workers[].argument' of pi is \"15000\""},
      {measured([](Json& d) {
         d["options"]["workloads"] = {"pi", "fib", "pi"};
       }),
       "'r.json': malformed report: 'options.workloads' names pi twice"},
      {measured([](Json& d) { d["options"]["fib_n"] = 0; }),
       "'r.json': malformed report: 'options.fib_n' is out of range (0)"},
      {measured([](Json& d) { d["iterations"][1]["workers"] = 7; }),
       "'r.json': malformed report: 'iterations' is not an array of iterations"},
      {measured([](Json& d) { d["iterations"][1]["workers"][0]["seconds"] = -89.0; }),
       "'r.json': malformed report: 'iterations[].workers[].seconds' is negative"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf(c.text).rfind(c.reason, 0), 0U)
        << c.text << "\n  gave: " << RefusalOf(c.text);
  }
  // The figures that add up are read, the spread from the iterations as the summary has it.
  const TLoadedReport report = Parse(MeasuredReport());
  ASSERT_EQ(report.workloads.size(), 2U);
  EXPECT_EQ(report.workloads[0].seconds.count, 3U);
  EXPECT_NEAR(static_cast<double>(report.workloads[0].seconds.standardDeviation), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(*report.workloads[0].meanScore), 1153.3, 1e-9);
}

TEST(ReportComparisonTest, IncomparableRuns) {
  const TLoadedReport both = Parse(CurrentReport());
  EXPECT_EQ(IncomparableReason(both, {46, {TWorkload::wlFib, TWorkload::wlPi}}), "");
  EXPECT_EQ(IncomparableReason(both, {40, {TWorkload::wlPi, TWorkload::wlFib}}),
            "the baseline ran Fibonacci n = 46, this run n = 40: a different Fibonacci n");
  EXPECT_EQ(IncomparableReason(both, {46, {TWorkload::wlPi}}),
            "the baseline ran pi and fib, this run pi: a different set of workloads, whose times "
            "are not comparable");

  Json piOnly = CurrentReport();
  piOnly["options"]["workloads"] = {"pi"};
  // n does not matter when no Fibonacci worker runs.
  EXPECT_EQ(IncomparableReason(Parse(piOnly), {12, {TWorkload::wlPi}}), "");

  // One worker at a time against eight at once: each of eight takes longer, for no change of
  // the machine's.
  const std::vector<TWorkload> pair = {TWorkload::wlPi, TWorkload::wlFib};
  EXPECT_EQ(IncomparableReason(both, {46, pair, false, 1, 8}),
            "the baseline ran 1 fib worker at once, this run 8: a different number of copies");
  Json eight = CurrentReport();
  eight["options"]["copies"] = {{"pi", 8}, {"fib", 8}};
  EXPECT_EQ(IncomparableReason(Parse(eight), {46, pair, false, 8, 8}), "");
  EXPECT_EQ(IncomparableReason(Parse(eight), {46, pair}),
            "the baseline ran 8 pi workers at once, this run 1: a different number of copies");
}

TEST(ReportComparisonTest, VerdictLinesAgainstABaseline) {
  const TLoadedReport baseline = Parse(CurrentReport());
  // Pi clearly faster (p far below 0.05); Fib 0.5 % slower within a spread of 1 s.
  const std::vector<TReportWorkload> run = {
      {TWorkload::wlPi, 15000, {3, 80.0L, 1.0L}, std::nullopt},
      {TWorkload::wlFib, 46, {3, 90.5L, 1.0L}, std::nullopt}};
  const auto comparisons = CompareWithBaseline(baseline, run);
  ASSERT_EQ(comparisons.size(), 2U);
  EXPECT_EQ(comparisons[0].result.verdict, TVerdict::faster);
  EXPECT_EQ(comparisons[1].result.verdict, TVerdict::noSignificantDifference);
  EXPECT_FALSE(SlowerBeyond(comparisons, 0.0L));

  const auto lines = BaselineLines(baseline, comparisons, true);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[0], "Compared with the baseline 'r.json' (bench-1, Example CPU):");
  EXPECT_EQ(lines[1].rfind("Pi(15000): baseline 100.000 s, this run 80.000 s, 1.25 \u00d7 faster "
                           "\u00b1 0.02: faster (p = 0.000)",
                           0),
            0U)
      << lines[1];
  EXPECT_NE(lines[2].find("1.01 \u00d7 slower"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("no significant difference"), std::string::npos) << lines[2];

  const auto ascii = BaselineLines(baseline, comparisons, false);
  EXPECT_NE(ascii[1].find("1.25 x faster +/- 0.02"), std::string::npos) << ascii[1];

  const std::vector<TReportWorkload> slower = {
      {TWorkload::wlPi, 15000, {3, 120.0L, 1.0L}, std::nullopt}};
  const auto slowed = CompareWithBaseline(baseline, slower);
  EXPECT_TRUE(SlowerBeyond(slowed, 10.0L));   // 20 % slower
  EXPECT_FALSE(SlowerBeyond(slowed, 25.0L));  // but not 25 %
}

// Equal means are neither faster nor slower; a change too small to show in two decimals still
// says which way it went.
TEST(ReportComparisonTest, TheRatioSaysWhichIsFasterOrThatNeitherIs) {
  const struct {
    long double current;
    std::string ratio;
  } cases[] = {
      {100.0L, "the same speed \u00b1 0.01: no significant difference (p = 1.000)"},
      {80.0L, "1.25 \u00d7 faster \u00b1 0.02: faster"},
      {100.2L, "1.00 \u00d7 slower \u00b1 0.01: no significant difference"},
  };
  const TLoadedReport baseline = Parse(CurrentReport());
  for (const auto& c : cases) {
    const std::vector<TReportWorkload> run = {
        {TWorkload::wlPi, 15000, {3, c.current, 1.0L}, std::nullopt}};
    const std::string line = VerdictLine(CompareWithBaseline(baseline, run).at(0), true);
    EXPECT_NE(line.find(", " + c.ratio), std::string::npos) << line;
  }
}

TEST(ReportComparisonTest, SeveralReportsSideBySide) {
  Json second = CurrentReport();
  second["system"]["host_name"] = "bench-2";
  second["system"]["processor_name"] = "Other, \"fast\" CPU";
  SetMean(second, "pi", 50.0);
  SetMean(second, "fib", 180.0);
  Json third = CurrentReport();
  third["system"].erase("host_name");
  third["options"]["workloads"] = {"pi"};

  const TReportTable table =
      CompareReports({Parse(CurrentReport()), Parse(second), Parse(third)}, false);
  EXPECT_EQ(table.header,
            (std::vector<std::string>{"Report", "Machine", "Processor", "Pi(15000) mean [s]",
                                      "Pi(15000) score", "Fib(46) mean [s]", "Fib(46) score"}));
  ASSERT_EQ(table.shownRows.size(), 3U);
  EXPECT_EQ(table.shownRows[1][1], "bench-2");
  EXPECT_EQ(table.shownRows[1][3], "50.000");
  EXPECT_EQ(table.shownRows[2][1], "-");
  EXPECT_EQ(table.plainRows[2][1], "");   // missing, as a missing number is
  EXPECT_EQ(table.shownRows[2][5], "-");  // no Fibonacci worker in the third report
  EXPECT_EQ(table.plainRows[2][5], "");
  EXPECT_EQ(table.plainRows[1][3], "50");

  // The chart sets each report against the first.
  const std::string chart = [&] {
    std::string text;
    for (const std::string& line : table.chart) {
      text += line + "\n";
    }
    return text;
  }();
  EXPECT_NE(chart.find("100.000 s  (reference)"), std::string::npos) << chart;
  EXPECT_NE(chart.find("50.000 s  2.00 x faster"), std::string::npos) << chart;
  EXPECT_NE(chart.find("180.000 s  2.00 x slower"), std::string::npos) << chart;

  EXPECT_NE(ReportTableCsv(table).find("\"Other, \"\"fast\"\" CPU\""), std::string::npos);
  const std::string markdown = ReportTableMarkdown(table);
  EXPECT_EQ(
      markdown.substr(0, markdown.find('\n')),
      "| Report | Machine | Processor | Pi(15000) mean [s] | Pi(15000) score | Fib(46) mean [s] "
      "| Fib(46) score |");
  EXPECT_NE(markdown.find("|:---|:---|:---|---:|"), std::string::npos);

  // Runs of another number of copies get columns of their own.
  Json copied = CurrentReport();
  copied["options"]["copies"] = {{"pi", 1}, {"fib", 2}};
  const TReportTable withCopies = CompareReports({Parse(CurrentReport()), Parse(copied)}, false);
  EXPECT_EQ(withCopies.header,
            (std::vector<std::string>{"Report", "Machine", "Processor", "Pi(15000) mean [s]",
                                      "Pi(15000) score", "Fib(46) mean [s]", "Fib(46) score",
                                      "Fib(46) x2 mean [s]", "Fib(46) x2 score"}));
  EXPECT_EQ(withCopies.shownRows[0][7], "-");
  EXPECT_EQ(withCopies.shownRows[1][5], "-");
  EXPECT_EQ(withCopies.shownRows[1][7], "90.000");
}

// A report of hundreds of megabytes takes seconds to parse: Ctrl-C is heard between its values,
// not only while the file is read.
TEST(ReportReaderTest, AnInterruptStopsTheParsing) {
  Json document = CurrentReport();
  document["padding"] = Json::array();
  for (int k = 0; k < 1000; ++k) {
    document["padding"].push_back(k);
  }
  plat::RequestInterrupt(SIGINT);
  const std::string refusal = RefusalOf(document.dump());
  plat::ClearInterrupt();
  EXPECT_EQ(refusal, "'r.json': reading was interrupted");
  EXPECT_EQ(Parse(document).hostName, "bench-1");
}

// Long texts are cut before the parser builds them, so that reading a report costs about its
// file's size whatever one of its texts holds; the cut keeps the JSON valid.
TEST(JsonTextCutTest, CutsLongStringsWholePiecesAtATime) {
  const std::string e = "\xE2\x80\xA6";  // the ellipsis
  struct TCase {
    const char* what;
    std::string json;
    std::string cut;
    std::size_t longest = 4;
  } cases[] = {
      {"short strings and the rest unchanged", R"({"a":"xyz","b":[1,"\""]})",
       R"({"a":"xyz","b":[1,"\""]})"},
      {"a long value", R"({"h":"abcdefghij"})", R"({"h":"abcd)" + e + R"("})"},
      {"a long member name", R"({"abcdefghij":1})", R"({"abcd)" + e + R"(":1})"},
      {"a little too long to gain from a cut", R"(["abcdef"])", R"(["abcdef"])"},
      {"an escape is not split", R"(["abc\"defghij"])", R"(["abc)" + e + R"("])"},
      {"nor a \\u escape", R"(["ab\u00e9defghij"])", R"(["ab)" + e + R"("])"},
      {"nor a surrogate pair", R"(["\ud83d\ude00\ud83d\ude00abc"])",
       R"(["\ud83d\ude00)" + e + R"("])", 12},
      {"nor a UTF-8 character",
       "[\"abc\xC3\xA9"
       "defghij\"]",
       "[\"abc" + e + "\"]"},
      {"a string that never ends is cut and still not JSON", R"(["abcdefghij)", R"(["abcd)" + e},
  };
  for (const TCase& c : cases) {
    std::string json = c.json;
    CutLongJsonStrings(json, c.longest);
    EXPECT_EQ(json, c.cut) << c.what;
    EXPECT_EQ(Json::accept(json), Json::accept(c.json)) << c.what;
  }
}

TEST(ReportReaderTest, AHugeHostNameIsReadCutShort) {
  Json document = CurrentReport();
  std::string host = "\xC3\xA9";
  host.append(std::size_t{1} << 20, 'h');
  document["system"]["host_name"] = host;
  const TLoadedReport report = Parse(document);
  EXPECT_EQ(report.hostName.size(), (std::size_t{64} << 10) + 3);
  EXPECT_EQ(report.hostName.substr(0, 3), "\xC3\xA9h");
  EXPECT_EQ(report.hostName.substr(report.hostName.size() - 4), "h\xE2\x80\xA6");
  EXPECT_EQ(report.processorName, "Example CPU");
}

// Each workload's mark that its scores are not comparable with the reference machine's is kept
// for the page, and so is how many of its workers ran at once.
TEST(ReportReaderTest, ReadsEachWorkloadsCopiesAndWhetherItsScoresAreComparable) {
  Json document = CurrentReport();
  TLoadedReport read = Parse(document);
  EXPECT_TRUE(read.workloads[0].scoreComparable && read.workloads[1].scoreComparable);
  EXPECT_EQ(read.workloads[0].copies, 1);  // a report without options.copies ran one of each
  document["summary"]["pi"]["comparable"] = false;
  document["summary"]["fib"]["comparable"] = false;
  document["options"]["copies"] = {{"pi", 1}, {"fib", 8}};
  read = Parse(document);
  EXPECT_FALSE(read.workloads[0].scoreComparable);
  EXPECT_FALSE(read.workloads[1].scoreComparable);
  EXPECT_EQ(read.workloads[0].copies, 1);
  EXPECT_EQ(read.workloads[1].copies, 8);

  const struct {
    Json copies;
    std::string reason;
  } refused[] = {
      {{{"fib", 0}}, "'r.json': malformed report: 'options.copies.fib' is out of range (0)"},
      {{{"pi", -2}}, "'r.json': malformed report: 'options.copies.pi' is out of range (-2)"},
      {{{"pi", "8"}},
       "'r.json': malformed report: 'options.copies.pi' is missing or not a whole number"},
      {{{"sort", 2}},
       "'r.json': malformed report: 'options.copies' names \"sort\", which is not among "
       "'options.workloads'"},
      {Json::array(), "'r.json': malformed report: 'options.copies' is missing or not an object"},
  };
  for (const auto& c : refused) {
    Json bad = CurrentReport();
    bad["options"]["copies"] = c.copies;
    EXPECT_EQ(RefusalOf(bad.dump()).substr(0, c.reason.size()), c.reason) << c.copies;
  }
}

}  // namespace
