// A scaling run's rows and a run's wrong results, through every report that carries them: the
// JSON report and its reader, the comparisons with a baseline and side by side, the HTML page
// and the history listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/HistoryMode.h"
#include "reports/History.h"
#include "reports/HtmlReport.h"
#include "reports/JsonReport.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"
#include "reports/RunHtml.h"
#include "reports/RunRecord.h"
#include "reports/ScalingComparison.h"

namespace {

using Json = nlohmann::json;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

TScalingResult Row(TWorkload workload, std::int32_t argument, int copies, long double seconds,
                   long double throughput) {
  return {workload, argument, {copies, seconds, throughput, throughput / copies, std::nullopt}};
}

// A scaling run of Fib(30) at 1, 2 and 4 copies, one iteration each, as the record holds it.
struct TScalingRun {
  TTestSettings settings{1, 30, false, true, 0, true};
  TRunRecord record;
  TIterationLog log{""};

  TScalingRun() {
    const long double seconds[] = {1.0L, 1.0L, 2.0L, 2.0L, 2.0L, 2.0L, 2.0L};
    int iteration = 0;
    for (const long double s : seconds) {
      const TWorkerResult worker{++iteration, TWorkload::wlFib, 30, s, s, std::nullopt};
      record.Add(worker);
      log.Add(worker);
    }
    record.end = TTestEnd{true, 13.0L, std::nullopt, std::nullopt};
    record.scaling = {Row(TWorkload::wlFib, 30, 1, 1.0L, 1.0L),
                      Row(TWorkload::wlFib, 30, 2, 1.0L, 2.0L),
                      Row(TWorkload::wlFib, 30, 4, 2.0L, 2.0L)};
    record.scaling[2].row.classEfficiency = 0.75L;
  }

  Json Document() { return Json::parse(JsonReport(settings, record, log, TMachineFacts{})); }
};

TEST(ScalingReportTest, TheJsonReportCarriesTheRowsAndValidityAndReadsThemBack) {
  TScalingRun run;
  run.record.valid = false;
  Json document = run.Document();
  EXPECT_EQ(document.at("valid"), false);
  ASSERT_EQ(document.at("scaling").size(), 3u);
  EXPECT_EQ(document["scaling"][1], (Json{{"workload", "fib"},
                                          {"copies", 2},
                                          {"median_seconds", 1.0},
                                          {"throughput", 2.0},
                                          {"efficiency", 1.0}}));
  EXPECT_EQ(document["scaling"][2]["class_efficiency"], 0.75);

  const TLoadedReport read = ParseReport(document.dump(), "s.json");
  EXPECT_FALSE(read.valid);
  ASSERT_EQ(read.scaling.size(), 3u);
  EXPECT_EQ(read.scaling[2].workload, TWorkload::wlFib);
  EXPECT_EQ(read.scaling[2].argument, 30);
  EXPECT_EQ(read.scaling[2].row.copies, 4);
  EXPECT_EQ(read.scaling[2].row.medianSeconds, 2.0L);
  EXPECT_EQ(read.scaling[2].row.efficiency, 0.5L);
  EXPECT_EQ(read.scaling[2].row.classEfficiency, 0.75L);
  EXPECT_FALSE(read.scaling[0].row.classEfficiency);

  // A run without --scaling has no such member, and one written before "valid" was is sound.
  TScalingRun plain;
  plain.record.scaling.clear();
  Json old = plain.Document();
  EXPECT_FALSE(old.contains("scaling"));
  EXPECT_EQ(old.at("valid"), true);
  old.erase("valid");
  const TLoadedReport oldRead = ParseReport(old.dump(), "old.json");
  EXPECT_TRUE(oldRead.valid);
  EXPECT_TRUE(oldRead.scaling.empty());
}

TEST(ScalingReportTest, RefusesScalingRowsThatCannotServe) {
  TScalingRun run;
  const Json good = run.Document();
  const struct {
    const char* member;
    Json value;
    std::string reason;
  } cases[] = {
      {"valid", "no", "'valid' is not true or false"},
      {"scaling", Json::object(), "'scaling' is not an array"},
      {"scaling", Json::array({1}), "'scaling[]' is not an object"},
      {"scaling",
       Json::array({{{"workload", "pi"},
                     {"copies", 1},
                     {"median_seconds", 1.0},
                     {"throughput", 1.0},
                     {"efficiency", 1.0}}}),
       "'scaling[].workload' \"pi\" is not among 'options.workloads'"},
      {"scaling",
       Json::array({{{"workload", "fib"},
                     {"copies", 0},
                     {"median_seconds", 1.0},
                     {"throughput", 1.0},
                     {"efficiency", 1.0}}}),
       "'scaling[].copies' is out of range (0)"},
      {"scaling",
       Json::array({{{"workload", "fib"},
                     {"copies", 2},
                     {"median_seconds", -1.0},
                     {"throughput", 1.0},
                     {"efficiency", 1.0}}}),
       "'scaling[].median_seconds' is negative"},
      {"scaling",
       Json::array({{{"workload", "fib"},
                     {"copies", 2},
                     {"median_seconds", 1.0},
                     {"throughput", 1e300},
                     {"efficiency", 1.0}}}),
       "'scaling[].throughput' is out of range"},
      {"scaling",
       Json::array(
           {{{"workload", "fib"}, {"copies", 2}, {"median_seconds", 1.0}, {"efficiency", 1.0}}}),
       "'scaling[].throughput' is missing or not a number"},
      {"scaling",
       Json::array({{{"workload", "fib"},
                     {"copies", 2},
                     {"median_seconds", 1.0},
                     {"throughput", 2.0},
                     {"efficiency", 1.0}},
                    {{"workload", "fib"},
                     {"copies", 2},
                     {"median_seconds", 1.0},
                     {"throughput", 2.0},
                     {"efficiency", 1.0}}}),
       "'scaling' names 2 copies of fib twice"},
  };
  for (const auto& c : cases) {
    Json document = good;
    document[c.member] = c.value;
    std::string refusal = "(accepted)";
    try {
      ParseReport(document.dump(), "s.json");
    } catch (const EReportRefused& e) {
      refusal = e.what();
    }
    EXPECT_NE(refusal.find("'s.json': malformed report: " + c.reason), std::string::npos)
        << refusal;
  }
}

TEST(ScalingReportTest, ABaselineOfWrongResultsOrAnotherKindOfRunIsRefused) {
  TScalingRun run;
  const TLoadedReport scaling = ParseReport(run.Document().dump(), "s.json");
  run.record.scaling.clear();
  const TLoadedReport plain = ParseReport(run.Document().dump(), "p.json");
  run.record.valid = false;
  const TLoadedReport wrong = ParseReport(run.Document().dump(), "w.json");

  const TRunShape plainRun{30, {TWorkload::wlFib}};
  const TRunShape scalingRun{30, {TWorkload::wlFib}, true};
  EXPECT_EQ(IncomparableReason(plain, plainRun), "");
  EXPECT_EQ(IncomparableReason(scaling, scalingRun), "");
  EXPECT_EQ(IncomparableReason(wrong, plainRun),
            "its test computed wrong results (--verify found an error): its times are not those "
            "of a sound run");
  EXPECT_NE(IncomparableReason(scaling, plainRun).find("the baseline is a --scaling run"),
            std::string::npos);
  EXPECT_NE(IncomparableReason(plain, scalingRun).find("this is a --scaling run"),
            std::string::npos);
}

// Copy count by copy count; a count that only one side has is named, on either side.
TEST(ScalingReportTest, ScalingRunsAreComparedCopyCountByCopyCount) {
  TLoadedReport baseline{};
  baseline.path = "base.json";
  baseline.scaling = {Row(TWorkload::wlFib, 30, 1, 1.0L, 1.0L),
                      Row(TWorkload::wlFib, 30, 2, 1.0L, 2.0L),
                      Row(TWorkload::wlFib, 30, 8, 4.0L, 2.0L)};
  const std::vector<TScalingResult> run = {Row(TWorkload::wlFib, 30, 1, 1.0L, 1.0L),
                                           Row(TWorkload::wlFib, 30, 2, 1.25L, 1.6L),
                                           Row(TWorkload::wlFib, 30, 4, 2.0L, 2.0L)};
  EXPECT_EQ(Joined(ScalingBaselineLines(baseline, run, false)),
            "Compared with the baseline 'base.json', copy count by copy count (median time of one "
            "worker):\n"
            "Fib(30):\n"
            "copies  baseline [s]  this run [s]  thr. before  thr. now  ratio\n"
            "     1         1.000         1.000         1.00      1.00  the same speed\n"
            "     2         1.000         1.250         2.00      1.60  1.25 x slower\n"
            "     4             -         2.000            -      2.00  only in this run\n"
            "     8         4.000             -         2.00         -  only in the baseline\n");
  EXPECT_TRUE(ScalingBaselineLines(TLoadedReport{}, {}, false).empty());

  // Side by side: only the scaling runs get columns, and each missing count is said.
  TLoadedReport other = baseline;
  other.scaling = {Row(TWorkload::wlFib, 30, 1, 2.0L, 1.0L)};
  TLoadedReport plain{};
  const std::string sideBySide = Joined(ScalingSideBySideLines({baseline, plain, other}));
  EXPECT_EQ(sideBySide,
            "Scaling of Fib(30): median time of one worker and throughput, by copies\n"
            "copies         1. s / thr.         3. s / thr.\n"
            "     1      1.000 s   1.00      2.000 s   1.00\n"
            "     2      1.000 s   2.00                   -\n"
            "     8      4.000 s   2.00                   -\n"
            "  2 copies: not in report 3\n"
            "  8 copies: not in report 3\n");

  // The exports carry the same counts: in the CSV as columns of the one table, a row per
  // report; in Markdown as a table of the scaling runs of their own.
  baseline.workloads = {{TWorkload::wlFib, 30, {3, 2.0L, 0.5L}, std::nullopt}};
  other.workloads = baseline.workloads;
  other.path = "other.json";
  plain.workloads = baseline.workloads;
  plain.path = "plain.json";
  const TReportTable table = CompareReports({baseline, plain, other}, false);
  const std::string csv = ReportTableCsv(table);
  EXPECT_NE(csv.find(",Fib(30) x1 median [s],Fib(30) x1 throughput,Fib(30) x2 median [s],"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\nbase.json,,,2,,1,1,1,2,4,2\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nplain.json,,,2,,,,,,,\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nother.json,,,2,,2,1,,,,\r\n"), std::string::npos) << csv;
  const std::string markdown = ReportTableMarkdown(table);
  const std::string scaling = markdown.substr(markdown.find("\nScaling runs"));
  EXPECT_NE(scaling.find("| base.json | 1.000 | 1.00 | 1.000 | 2.00 | 4.000 | 2.00 |"),
            std::string::npos)
      << scaling;
  EXPECT_NE(scaling.find("| other.json | 2.000 | 1.00 | - | - | - | - |"), std::string::npos);
  EXPECT_EQ(scaling.find("plain.json"), std::string::npos);  // not a scaling run
}

// A run of copies says how many workers of each workload ran at once, and the page marks every
// score it has as not comparable with the reference machine's. A scaling run names its counts
// in its rows instead.
TEST(ScalingReportTest, ARunOfCopiesNamesItsCopiesAndItsScoresAreNotComparable) {
  TScalingRun run;
  EXPECT_FALSE(run.Document()["options"].contains("copies"));
  run.record.scaling.clear();
  EXPECT_EQ(run.Document()["options"]["copies"], (Json{{"fib", 1}}));
  run.settings.fibCopies = 4;
  EXPECT_EQ(run.Document()["options"]["copies"], (Json{{"fib", 4}}));
  EXPECT_EQ(ParseReport(run.Document().dump(), "c.json").workloads.at(0).copies, 4);

  TLineKeeper lines(10, 10);
  const THtmlPage page = HtmlPageForRun({run.settings, run.record, lines, "", {}, TMachineFacts{}});
  EXPECT_NE(std::find(page.incomparableScores.begin(), page.incomparableScores.end(), "Fib(30)"),
            page.incomparableScores.end());
}

TEST(ScalingReportTest, WrongResultsAreMarkedWhereverAReportIsListed) {
  TScalingRun run;
  run.record.scaling.clear();
  const TLoadedReport sound = ParseReport(run.Document().dump(), "a.json");
  run.record.valid = false;
  TLoadedReport wrong = ParseReport(run.Document().dump(), "b.json");
  wrong.hostName = "bench-2";

  const TReportTable table = CompareReports({sound, wrong}, false);
  ASSERT_EQ(table.notes.size(), 1u);
  EXPECT_EQ(table.notes[0].rfind("2. bench-2: WRONG RESULTS", 0), 0u) << table.notes[0];
  EXPECT_NE(Joined(ReportTableLines(table)).find("2. bench-2: WRONG RESULTS"), std::string::npos);

  // Rows built one by one: GCC 12 at -O3 warns falsely of an uninitialised path in a braced
  // list of them.
  std::vector<THistoryRow> rows;
  rows.push_back(THistoryRow{THistoryRun{1, "run-1.json"}, sound});
  rows.push_back(THistoryRow{THistoryRun{2, "run-2.json"}, wrong});
  const std::vector<std::string> listing = HistoryListing(rows, false);
  ASSERT_GE(listing.size(), 3u);
  EXPECT_EQ(listing[1].find("WRONG RESULTS"), std::string::npos) << listing[1];
  EXPECT_NE(listing[2].find("WRONG RESULTS (--verify)  Fib(30)"), std::string::npos) << listing[2];
  // Its time is no point of the trend: the sound run's alone is.
  EXPECT_NE(Joined(listing).find("1.714 s .. 1.714 s"), std::string::npos) << Joined(listing);

  const std::string page = RenderHtmlReport(HtmlPageForReports(
      "compared", {sound, wrong}, {"1. a", "2. b"}, CompareReports({sound, wrong}, true)));
  EXPECT_NE(page.find("<p class=\"wrong\" role=\"alert\">2. b: wrong results."), std::string::npos)
      << page;
  EXPECT_EQ(page.find("<p class=\"wrong\" role=\"alert\">1. a"), std::string::npos);
}

TEST(ScalingReportTest, TheRunPageShowsWrongResultsInRedAndChartsTheScaling) {
  TScalingRun run;
  TLineKeeper lines(10, 10);
  const std::string sound =
      RenderHtmlReport(HtmlPageForRun({run.settings, run.record, lines, "", {}, TMachineFacts{}}));
  EXPECT_EQ(sound.find("class=\"wrong\""), std::string::npos);
  // The table, and a chart of throughput (with the line of perfect scaling) and of efficiency.
  EXPECT_NE(sound.find("<h2>Scaling</h2>"), std::string::npos);
  EXPECT_NE(sound.find("<td><bdi>Fib(30)</bdi></td>"), std::string::npos) << sound;
  EXPECT_NE(sound.find("aria-label=\"Throughput against copies (1: one copy alone)\""),
            std::string::npos);
  EXPECT_NE(sound.find("aria-label=\"Efficiency against copies\""), std::string::npos);
  EXPECT_NE(sound.find("<th>By class</th>"), std::string::npos);
  EXPECT_NE(sound.find("<td class=\"num\">75 %</td>"), std::string::npos);
  EXPECT_NE(sound.find("every copy as fast as one alone"), std::string::npos);
  // Copies are whole: between 1 and 2 copies the copies' axis has no tick (the values' may).
  TScalingRun two;
  two.record.scaling.pop_back();
  const std::string twoCopies =
      RenderHtmlReport(HtmlPageForRun({two.settings, two.record, lines, "", {}, TMachineFacts{}}));
  const std::size_t chart = twoCopies.find("aria-label=\"Throughput against copies");
  const std::string throughput = twoCopies.substr(chart, twoCopies.find("</svg>", chart) - chart);
  EXPECT_NE(throughput.find("text-anchor=\"middle\">2</text>"), std::string::npos) << throughput;
  EXPECT_EQ(throughput.find("text-anchor=\"middle\">1.2</text>"), std::string::npos);

  // Against a scaling baseline, the page holds the comparison the terminal showed.
  const std::string compared = RenderHtmlReport(HtmlPageForRun(
      {run.settings, run.record, lines, "b.json", {}, TMachineFacts{}, {"4 copies: <only>"}}));
  EXPECT_NE(compared.find("<h2>Baseline</h2>\n<pre class=\"lines\">4 copies: &lt;only&gt;\n"),
            std::string::npos);

  run.record.valid = false;
  const std::string wrong =
      RenderHtmlReport(HtmlPageForRun({run.settings, run.record, lines, "", {}, TMachineFacts{}}));
  const std::size_t line = wrong.find("<p class=\"wrong\" role=\"alert\">The results were wrong");
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(line, wrong.find("<h2>Machine</h2>"));  // first, before anything else
  EXPECT_NE(wrong.find(".wrong { color: var(--bad)"), std::string::npos);
}

}  // namespace
