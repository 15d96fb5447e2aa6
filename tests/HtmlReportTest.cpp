// The HTML report: text from reports cannot add markup, the page fetches nothing, and each
// chart is drawn from the values it is given.
#include "reports/HtmlReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Each series of line charts as drawn: its colour class, its title and its points.
struct TDrawnSeries {
  std::string cssClass;
  std::string title;
  std::string points;
};

std::vector<TDrawnSeries> DrawnSeries(const std::string& html) {
  auto between = [&](std::size_t& at, const std::string& open, const std::string& close) {
    const std::size_t start = html.find(open, at);
    if (start == std::string::npos) {
      at = std::string::npos;
      return std::string();
    }
    const std::size_t end = html.find(close, start + open.size());
    at = end;
    return html.substr(start + open.size(), end - start - open.size());
  };
  std::vector<TDrawnSeries> drawn;
  for (std::size_t at = html.find("<g class=\"series-"); at != std::string::npos;
       at = html.find("<g class=\"series-", at)) {
    TDrawnSeries series;
    series.cssClass = between(at, "<g class=\"", "\"");
    if (html.compare(at, 9, "\"><title>") != 0) {
      continue;  // a box or a bar, not a line
    }
    series.title = between(at, "<title>", "</title>");
    if (html.compare(at, 18, "</title><polyline ") != 0) {
      continue;
    }
    series.points = between(at, "points=\"", "\"");
    drawn.push_back(series);
  }
  return drawn;
}

THtmlWorkload Workload(const std::string& label, std::vector<long double> times) {
  return {label, Summarize(times), std::nullopt, times, 1};
}

TEST(HtmlText, MakesReportTextInert) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a\"b'c&d", "a&quot;b&#39;c&amp;d"},
      {"caf\xC3\xA9 \xE6\xB8\xAC", "caf\xC3\xA9 \xE6\xB8\xAC"},  // UTF-8 passes through
      {"bad\xFF", "bad\xEF\xBF\xBD"},                            // not UTF-8
      {"cut\xE6\xB8", "cut\xEF\xBF\xBD"},  // a sequence cut short: one U+FFFD, as in the terminal
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
      // Controls are shown as the terminal shows them, never obeyed.
      {"esc\x1b]0;t\x07", R"(esc\x1b]0;t\x07)"},
      {"c1\xC2\x9B", R"(c1\u009b)"},
      {"line\nbreak", R"(line\x0abreak)"},
      // The bidirectional controls cannot reverse the text around them on the page.
      {"\u202egnp.exe", R"(\u202egnp.exe)"},
      {"a\u2067b\u2069\u200f\u061c", R"(a\u2067b\u2069\u200f\u061c)"},
      {"\ufeffhost\u2028", R"(\ufeffhost\u2028)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
  }
}

TEST(HtmlReport, HostileTextFromAReportStaysText) {
  THtmlPage page;
  page.title = "Run on <script>alert(1)</script>";
  page.facts = {{"Host", "<img src=x onerror=alert(1)>"}, {"Processor", "\"><svg onload=x>"}};
  page.lines = {"</pre><script>x</script>"};
  page.linesBeforeOmitted = 1;
  page.workloads = {Workload("Fib(<b>)", {1.0L, 2.0L})};
  page.warnings = {"<iframe>"};
  const std::string html = RenderHtmlReport(page);
  for (const char* markup : {"<script", "<img", "<iframe", "<b>", "onload=x>", "</pre><"}) {
    EXPECT_EQ(html.find(markup), std::string::npos) << markup;
  }
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
}

TEST(HtmlReport, FetchesNothing) {
  THtmlPage page;
  page.title = "Run";
  page.facts = {{"Host", "box"}};
  page.workloads = {Workload("Pi(15000)", {3.5L, 3.6L, 3.4L}), Workload("Fib(46)", {5.0L, 5.2L})};
  page.clock = std::vector<THtmlClockSample>{{0.0L, 3900.0L, 55.0L}, {0.25L, 3800.0L, 56.0L}};
  const std::string html = RenderHtmlReport(page);
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
  for (const char* reference : {"src=", "src =", "href=", "href ="}) {
    EXPECT_EQ(html.find(reference), std::string::npos) << reference;
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("prefers-color-scheme: dark"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
}

TEST(HtmlReport, DrawsEachWorkloadsTimesWithTheMedianAndTheSpread) {
  THtmlPage page;
  page.title = "Run";
  page.workloads = {Workload("Pi(15000)", {3.0L, 4.0L, 3.5L}), Workload("Fib(46)", {5.0L, 6.0L})};
  const std::string html = RenderHtmlReport(page);
  // A time chart and a chart of the spread per workload.
  EXPECT_EQ(Count(html, "<svg "), 4u);
  EXPECT_NE(html.find("median 3.500 s"), std::string::npos);
  EXPECT_NE(html.find("median 5.500 s"), std::string::npos);
  // One point per iteration in each line; the workloads keep their own colours.
  std::vector<std::pair<std::string, std::size_t>> lines;
  for (const TDrawnSeries& series : DrawnSeries(html)) {
    lines.push_back({series.cssClass + " " + series.title, Count(series.points, ",")});
  }
  const std::vector<std::pair<std::string, std::size_t>> expected = {{"series-0 Pi(15000)", 3},
                                                                     {"series-1 Fib(46)", 2}};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Count(html, "class=\"median\""), 2u);  // one box per workload
  // The summary table's numbers.
  EXPECT_NE(html.find("<td class=\"num\">3.500</td>"), std::string::npos);
}

TEST(HtmlReport, ShowsTheBaselineVerdictAndBothRuns) {
  THtmlPage page;
  page.title = "Run";
  page.baselineName = "old.json";
  const TSampleStats before{10, 2.0L, 0.1L};
  const TSampleStats now{10, 1.0L, 0.1L};
  page.baseline = {{"Fib(46)", before, now, CompareTimes(before, now)}};
  const std::string html = RenderHtmlReport(page);
  EXPECT_NE(html.find("old.json"), std::string::npos);
  EXPECT_NE(html.find("2.00 × faster"), std::string::npos);
  EXPECT_NE(html.find("faster (p = 0.000)"), std::string::npos);
  EXPECT_NE(html.find("Fib(46) baseline"), std::string::npos);
  EXPECT_NE(html.find("Fib(46) this run"), std::string::npos);
  EXPECT_EQ(Count(html, "class=\"whisker\""), 6u);  // a bar and two ends, per run
}

// Equal means are neither run the slower, as the terminal's table says too.
TEST(HtmlReport, EqualMeansAreTheSameSpeed) {
  THtmlPage page;
  page.title = "Run";
  page.baselineName = "old.json";
  const TSampleStats same{10, 1.0L, 0.01L};
  page.baseline = {{"Fib(46)", same, same, CompareTimes(same, same)}};
  const std::string html = RenderHtmlReport(page);
  EXPECT_NE(html.find("the same speed ± "), std::string::npos);
  EXPECT_EQ(html.find("× slower"), std::string::npos);
}

TEST(HtmlReport, SaysWhenTheClockCouldNotBeRead) {
  THtmlPage page;
  page.title = "Run";
  page.clock = std::vector<THtmlClockSample>{};
  EXPECT_NE(RenderHtmlReport(page).find("not available"), std::string::npos);
  page.clock = std::vector<THtmlClockSample>{{0.0L, NAN, std::nullopt}};
  EXPECT_NE(RenderHtmlReport(page).find("not available"), std::string::npos);
  page.clock = std::vector<THtmlClockSample>{{0.0L, 3900.0L, std::nullopt}, {0.5L, 2600.0L, {}}};
  const std::string html = RenderHtmlReport(page);
  EXPECT_EQ(html.find("not available"), std::string::npos);
  EXPECT_NE(html.find("Processor clock during the run"), std::string::npos);
  EXPECT_EQ(html.find("Temperature during the run"), std::string::npos);
  page.clock = std::nullopt;
  EXPECT_EQ(RenderHtmlReport(page).find("Processor clock"), std::string::npos);
}

TEST(HtmlReport, ALongRunKeepsItsFirstAndLastLines) {
  TLineKeeper keeper(3, 2);
  for (int k = 1; k <= 10; ++k) {
    keeper.Add("line " + std::to_string(k));
  }
  const std::vector<std::string> expected = {"line 1", "line 2", "line 3", "line 9", "line 10"};
  EXPECT_EQ(keeper.Lines(), expected);
  EXPECT_EQ(keeper.Omitted(), 5u);
  EXPECT_EQ(keeper.Head(), 3u);

  THtmlPage page;
  page.title = "Run";
  page.lines = keeper.Lines();
  page.omittedLines = keeper.Omitted();
  page.linesBeforeOmitted = keeper.Head();
  const std::string html = RenderHtmlReport(page);
  const std::size_t gap = html.find("5 more lines");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_LT(html.find("line 3\n"), gap);
  EXPECT_GT(html.find("line 9\n"), gap);
}

TEST(SvgChart, QuantilesInterpolateBetweenRanks) {
  const std::vector<long double> values = {1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(static_cast<double>(Quantile(values, 0.0L)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(Quantile(values, 0.25L)), 1.75);
  EXPECT_DOUBLE_EQ(static_cast<double>(Quantile(values, 0.5L)), 2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(Quantile(values, 1.0L)), 4.0);
  EXPECT_TRUE(std::isnan(Quantile({}, 0.5L)));
}

// A long name beside a plot is cut to its room, never over the bars or off the page; the whole
// of it stays in a tooltip.
TEST(SvgChart, LongNamesAreCutBesideThePlotAndWholeInATooltip) {
  const std::string name = "bench-" + std::string(60, 'x') + ".example.org";
  const std::string svg = SvgBarChart("t", {{name, 1.0L, "1 s", std::nullopt, std::nullopt, 0}});
  EXPECT_NE(svg.find("<title>" + name + "</title>bench-" + std::string(15, 'x') + "...</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(SvgBarChart("t", {{"short", 1.0L, "1 s", std::nullopt, std::nullopt, 0}})
                .find(">short</text>"),
            std::string::npos);
}

TEST(SvgChart, ChartsWithoutValuesSaySo) {
  EXPECT_NE(SvgLineChart({"t", "x", "y", {}, {}, {}, true, 0}).find("no values"),
            std::string::npos);
  EXPECT_NE(SvgBoxPlot("t", "s", {{"a", {NAN}}}).find("no values"), std::string::npos);
}

}  // namespace

namespace {

TLoadedReport Report(const std::string& host, long double fibMean) {
  TLoadedReport report{};
  report.path = host + ".json";
  report.hostName = host;
  report.fibN = 46;
  report.workloads = {{TWorkload::wlFib, 46, {5, fibMean, 0.1L}, 1000.0L}};
  return report;
}

TEST(HtmlReport, DrawsOneBarPerComparedReport) {
  const std::vector<TLoadedReport> reports = {Report("alpha", 5.0L), Report("<beta>", 4.0L),
                                              Report("gamma", 6.0L)};
  const THtmlPage page = HtmlPageForReports(
      "Comparison", reports, {"1. alpha", "2. <beta>", "3. gamma"}, CompareReports(reports, true));
  ASSERT_EQ(page.reportCharts.size(), 1u);
  EXPECT_EQ(page.reportCharts[0].first, "Fib(46): mean time per report");
  ASSERT_EQ(page.reportCharts[0].second.size(), 3u);
  EXPECT_EQ(page.reportCharts[0].second[1].label, "2. <beta>");
  EXPECT_DOUBLE_EQ(static_cast<double>(page.reportCharts[0].second[2].value), 6.0);

  const std::string html = RenderHtmlReport(page);
  EXPECT_EQ(Count(html, "<rect "), 3u);
  EXPECT_NE(html.find("2. &lt;beta&gt;"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"num\">4.000</td>"), std::string::npos);
}

// Text from outside cannot reorder the page: its bidirectional controls are shown, never obeyed,
// and each such text is isolated (<bdi>) from the program's words around it.
TEST(HtmlReport, OutsideTextCannotReverseThePageAroundIt) {
  const std::string rlo = "\u202e";
  const std::vector<std::string> hostile = {"\u202egnp.exe", "\u2067x\u2069\u200f", "\u061c\ufeff"};
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    std::vector<TLoadedReport> reports = {Report("alpha", 5.0L), Report(text, 4.0L)};
    THtmlPage page = HtmlPageForReports("Comparison", reports, {"1. alpha", "2. " + text},
                                        CompareReports(reports, true));
    page.subtitle = {"A run on ", text, ", 2026-12-16T06:42:03Z"};
    page.facts = {{"Host", text}};
    const std::string html = RenderHtmlReport(page);
    for (const char* control :
         {"\u202e", "\u2067", "\u2069", "\u200f", "\u061c", "\ufeff", "\u2028"}) {
      EXPECT_EQ(html.find(control), std::string::npos) << html;
    }
    EXPECT_NE(html.find("<p class=\"subtitle\">A run on <bdi>"), std::string::npos);
    EXPECT_NE(html.find("<dd><bdi>"), std::string::npos);
    EXPECT_NE(html.find("<td><bdi>"), std::string::npos);
  }
}

// Long words wrap rather than push the numbers off the page; every chart names what it shows
// where it can be seen; an axis that does not start at 0 says so with a break.
TEST(HtmlReport, ChartsAreTitledAndAxesStartAtZeroOrAreBroken) {
  THtmlPage page;
  page.title = "Run";
  page.workloads = {Workload("Pi(15000)", {30.0L, 31.0L, 30.5L})};
  page.clock = std::vector<THtmlClockSample>{{0.0L, 3900.0L, 55.0L}, {0.5L, 3800.0L, 56.0L}};
  page.baseline = {{"Fib(46)",
                    {10, 2.0L, 0.1L},
                    {10, 1.0L, 0.1L},
                    CompareTimes({10, 2.0L, 0.1L}, {10, 1.0L, 0.1L})}};
  const std::string html = RenderHtmlReport(page);
  EXPECT_NE(html.find("overflow-wrap: anywhere"), std::string::npos);
  const std::size_t charts = Count(html, "<svg class=\"chart\"");
  EXPECT_EQ(charts, 5u);
  EXPECT_EQ(Count(html, "<text class=\"chart-title\""), charts);
  // The time chart and the bars start at 0; the spread of the times, the clock and the
  // temperature do not, and are broken.
  EXPECT_EQ(Count(html, "class=\"axis-break\""), 3u);
  EXPECT_EQ(Count(SvgLineChart({"t", "x", "s", {{"a", {1, 2}, {30, 31}}}, {}, {}, true, 0}),
                  "axis-break"),
            0u);
  EXPECT_EQ(Count(SvgLineChart({"t", "x", "MHz", {{"a", {1, 2}, {3800, 3900}}}, {}, {}, false, 0}),
                  "axis-break"),
            1u);
}

// As the JSON report marks it: a score that is not comparable with the reference machine's says
// so on the run's page and beside the other reports.
TEST(HtmlReport, AScoreThatIsNotComparableSaysSo) {
  THtmlPage run;
  run.title = "Run";
  run.workloads = {Workload("Pi(15000)", {3.0L, 3.1L}), Workload("Fib(30)", {1.0L, 1.1L})};
  run.workloads[0].scores = Summarize({1000.0L, 1010.0L});
  run.workloads[1].scores = Summarize({900.0L, 910.0L});
  run.incomparableScores = {"Pi(15000)"};
  const std::string html = RenderHtmlReport(run);
  EXPECT_NE(html.find(">1005.00 (not comparable)</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">905.00</td>"), std::string::npos);

  std::vector<TLoadedReport> reports = {Report("alpha", 5.0L), Report("beta", 4.0L)};
  for (TLoadedReport& report : reports) {
    report.workloads.insert(report.workloads.begin(),
                            {TWorkload::wlPi, 15000, {5, 3.0L, 0.1L}, 1000.0L});
  }
  reports.push_back(reports[1]);
  reports[1].workloads[0].scoreComparable = false;  // Pi's
  reports[2].workloads[1].scoreComparable = false;  // Fibonacci's, as a run of copies marks it
  const THtmlPage page =
      HtmlPageForReports("Comparison", reports, {"1", "2", "3"}, CompareReports(reports, true));
  ASSERT_TRUE(page.reports);
  EXPECT_EQ(page.reports->rows[0][4], "1000.00");
  EXPECT_EQ(page.reports->rows[1][4], "1000.00 (not comparable)");
  EXPECT_EQ(page.reports->rows[1][6], "1000.00");  // Fib's score has no such mark
  EXPECT_EQ(page.reports->rows[2][4], "1000.00");
  EXPECT_EQ(page.reports->rows[2][6], "1000.00 (not comparable)");
}

}  // namespace
