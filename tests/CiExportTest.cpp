// The exports for CI servers and monitoring, from plain records: Prometheus's text format,
// github-action-benchmark's JSON and the --fail-if-slower gate as JUnit XML. Their files as the
// real tools read them are checked by CliProcessTest and scripts/check-prometheus.sh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "reports/GithubBenchmarkExport.h"
#include "reports/JunitExport.h"
#include "reports/PrometheusExport.h"

namespace {

const TExportedMachine kMachine{"v1.2", "bench-1", "Example 8-Core Processor", 8};

// Pi scored, over three iterations; Fib(30) unscored, over one.
const std::vector<TSummaryRow> kWorkloads = {
    {TWorkload::wlPi,
     15000,
     {112.5L, 112.25L, 111.0L, 114.25L, 0.5L, 3},
     TSummary{1025.5L, 1026.0L, 1009.5L, 1039.0L, 4.5L, 3}},
    {TWorkload::wlFib, 30, {0.01L, 0.01L, 0.01L, 0.01L, 0.0L, 1}, std::nullopt},
};

TEST(PrometheusExportTest, WritesEachFamilyOnceWithItsHelpTypeAndLabels) {
  EXPECT_EQ(PrometheusText(kMachine, kWorkloads),
            "# HELP tandrel_run_info The program's version and the machine that ran the test; "
            "always 1.\n"
            "# TYPE tandrel_run_info gauge\n"
            "tandrel_run_info{version=\"v1.2\",host=\"bench-1\",processor=\"Example 8-Core "
            "Processor\"} 1\n"
            "# HELP tandrel_logical_processors Logical processors the system offered the test.\n"
            "# TYPE tandrel_logical_processors gauge\n"
            "tandrel_logical_processors 8\n"
            "# HELP tandrel_worker_median_seconds Median seconds per worker over the measured "
            "iterations.\n"
            "# TYPE tandrel_worker_median_seconds gauge\n"
            "tandrel_worker_median_seconds{workload=\"pi\",n=\"15000\"} 112.25\n"
            "tandrel_worker_median_seconds{workload=\"fib\",n=\"30\"} 0.01\n"
            "# HELP tandrel_worker_mean_seconds Mean seconds per worker over the measured "
            "iterations.\n"
            "# TYPE tandrel_worker_mean_seconds gauge\n"
            "tandrel_worker_mean_seconds{workload=\"pi\",n=\"15000\"} 112.5\n"
            "tandrel_worker_mean_seconds{workload=\"fib\",n=\"30\"} 0.01\n"
            "# HELP tandrel_worker_min_seconds Fewest seconds a worker took in one iteration.\n"
            "# TYPE tandrel_worker_min_seconds gauge\n"
            "tandrel_worker_min_seconds{workload=\"pi\",n=\"15000\"} 111\n"
            "tandrel_worker_min_seconds{workload=\"fib\",n=\"30\"} 0.01\n"
            "# HELP tandrel_worker_max_seconds Most seconds a worker took in one iteration.\n"
            "# TYPE tandrel_worker_max_seconds gauge\n"
            "tandrel_worker_max_seconds{workload=\"pi\",n=\"15000\"} 114.25\n"
            "tandrel_worker_max_seconds{workload=\"fib\",n=\"30\"} 0.01\n"
            "# HELP tandrel_worker_stddev_seconds Sample standard deviation of the seconds per "
            "worker (0 for one iteration).\n"
            "# TYPE tandrel_worker_stddev_seconds gauge\n"
            "tandrel_worker_stddev_seconds{workload=\"pi\",n=\"15000\"} 0.5\n"
            "tandrel_worker_stddev_seconds{workload=\"fib\",n=\"30\"} 0\n"
            "# HELP tandrel_worker_mean_score Mean score per worker: reference time over "
            "measured time times 1000.\n"
            "# TYPE tandrel_worker_mean_score gauge\n"
            "tandrel_worker_mean_score{workload=\"pi\",n=\"15000\"} 1025.5\n"
            "# HELP tandrel_worker_iterations Measured iterations per worker, warm-up left out.\n"
            "# TYPE tandrel_worker_iterations gauge\n"
            "tandrel_worker_iterations{workload=\"pi\",n=\"15000\"} 3\n"
            "tandrel_worker_iterations{workload=\"fib\",n=\"30\"} 1\n");
}

TEST(PrometheusExportTest, AFamilyWithoutSamplesIsLeftOutWhole) {
  const std::string text = PrometheusText(kMachine, {kWorkloads[1]});
  EXPECT_EQ(text.find("tandrel_worker_mean_score"), std::string::npos) << text;
  EXPECT_NE(text.find("tandrel_worker_iterations{workload=\"fib\",n=\"30\"} 1\n"),
            std::string::npos);
}

TEST(PrometheusExportTest, LabelValuesAreEscapedAndValidUtf8) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"plain-host", "plain-host"},
      {"C:\\bench", "C:\\\\bench"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"},
      {"\\n", "\\\\n"},  // a backslash before an n stays two characters
      {"caf\xc3\xa9 \xe6\xb8\xac", "caf\xc3\xa9 \xe6\xb8\xac"},  // UTF-8 kept as it is
      {"bad\xff byte", "bad\xef\xbf\xbd byte"},
      {"cut \xe6\xb8", "cut \xef\xbf\xbd"},
      {"}\n# TYPE x counter", "}\\n# TYPE x counter"},  // cannot start a line of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrometheusLabelValue(c.text), c.written) << c.text;
  }
  const TExportedMachine hostile{"v1", "a\"b\nc", "\xff", 1};
  EXPECT_NE(PrometheusText(hostile, {})
                .find("tandrel_run_info{version=\"v1\",host=\"a\\\"b\\nc\",processor=\"\xef\xbf"
                      "\xbd\"} 1\n"),
            std::string::npos);
}

TEST(PrometheusExportTest, NumbersReadBackExactlyAndSpecialValuesHaveTheirNames) {
  const std::pair<long double, std::string> cases[] = {
      {0.1L, "0.1"},
      {1e-05L, "1e-05"},
      {112.406L, "112.406"},
      {std::numeric_limits<long double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<long double>::infinity(), "+Inf"},
      {-std::numeric_limits<long double>::infinity(), "-Inf"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(PrometheusNumber(value), text);
  }
}

TEST(GithubBenchmarkExportTest, GivesEachWorkloadItsMedianSpreadAndMachine) {
  const nlohmann::json document = nlohmann::json::parse(GithubBenchmarkJson(kMachine, kWorkloads));
  ASSERT_EQ(document.size(), 2u);
  const nlohmann::json& pi = document[0];
  EXPECT_EQ(pi["name"], "Pi(15000)");
  EXPECT_EQ(pi["unit"], "s");
  EXPECT_EQ(pi["value"], 112.25);
  EXPECT_EQ(pi["range"], "\u00b1 0.5");
  const std::string extra = pi["extra"];
  EXPECT_EQ(extra.rfind("machine: bench-1, Example 8-Core Processor, 8 logical processors\n", 0),
            0u)
      << extra;
  EXPECT_NE(extra.find("\niterations: 3\n"), std::string::npos) << extra;
  EXPECT_NE(extra.find("\nmean score: 1025.50\n"), std::string::npos) << extra;
  // One iteration has no spread to show.
  EXPECT_EQ(document[1]["name"], "Fib(30)");
  EXPECT_FALSE(document[1].contains("range"));
  EXPECT_EQ(document[1]["extra"].get<std::string>().find("score"), std::string::npos);
}

TEST(GithubBenchmarkExportTest, RangesAreReadableAndForeignTextStaysValidJson) {
  // The action reads a range's number only when a digit and one more character follow the
  // sign: identical times write "0.0", not "0".
  const struct {
    long double deviation;
    std::string range;
  } cases[] = {{0.0L, "\u00b1 0.0"}, {2.0L, "\u00b1 2.0"}, {1e-07L, "\u00b1 1e-07"}};
  for (const auto& c : cases) {
    std::vector<TSummaryRow> rows = {kWorkloads[0]};
    rows[0].seconds.standardDeviation = c.deviation;
    EXPECT_EQ(nlohmann::json::parse(GithubBenchmarkJson(kMachine, rows))[0]["range"], c.range);
  }
  const TExportedMachine hostile{"v1", "bad\xff\"host\n", "cpu\x01", 2};
  const nlohmann::json document =
      nlohmann::json::parse(GithubBenchmarkJson(hostile, kWorkloads), nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  EXPECT_EQ(document[0]["extra"].get<std::string>().rfind(
                "machine: bad\xef\xbf\xbd\"host\n, cpu\x01, 2 logical processors\n", 0),
            0u);
}

TEST(JunitExportTest, XmlTextIsEscapedAndHoldsOnlyXmlCharacters) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"Fib(46)", "Fib(46)"},
      {"a & b < c > d", "a &amp; b &lt; c &gt; d"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &apos;single&apos;"},
      {"tab\tline\nreturn\r", "tab&#9;line&#10;return&#13;"},
      {"bell\x07 nul", "bell nul"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"esc\x1b[2J", "esc[2J"},
      {"non\xef\xbf\xbe-char\xef\xbf\xbf", "non-char"},
      {"replacement \xef\xbf\xbd kept", "replacement \xef\xbf\xbd kept"},
      {"bad\xff", "bad\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc2\x85 next line", "\xc2\x85 next line"},  // a character XML 1.0 allows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlText(c.text), c.written) << c.text;
  }
}

TWorkloadComparison Compared(const std::string& label, TVerdict verdict, long double change,
                             std::size_t count) {
  const long double current = 10.0L * (1.0L + change / 100.0L);
  return {label,
          {count, 10.0L, 0.1L},
          {count, current, 0.1L},
          {verdict, change >= 0 ? 1.0L + change / 100.0L : 1.0L / (1.0L + change / 100.0L),
           change < 0, 0.01L, change, verdict == TVerdict::tooFewIterations ? NAN : 0.001L}};
}

TEST(JunitExportTest, EachWorkloadIsACaseFailedOnlyWhenTheGateFailedIt) {
  const TGateVerdicts gate{"base & <old>.json",
                           5.0L,
                           {Compared("Pi(15000)", TVerdict::slower, 20.0L, 3),
                            Compared("Fib(46)", TVerdict::slower, 3.0L, 3),
                            Compared("Fib(47)", TVerdict::faster, -10.0L, 3),
                            Compared("Fib(48)", TVerdict::tooFewIterations, 30.0L, 1)}};
  const std::string xml = JunitXml(kMachine, gate);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites ", 0), 0u) << xml;
  EXPECT_NE(xml.find(" tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"106.900000\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testsuite name=\"slower than the baseline &apos;base &amp; "
                     "&lt;old&gt;.json&apos;\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(" hostname=\"bench-1\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<property name=\"fail-if-slower-percent\" value=\"5\"/>"), std::string::npos);
  // Slower beyond the 5 %: failed, with the verdict line as its message.
  const std::string verdict = VerdictLine(gate.comparisons[0], true);
  EXPECT_NE(xml.find("<testcase name=\"Pi(15000)\" classname=\"tandrel.pi\" time=\"36.000000\">\n"
                     "      <failure message=\"" +
                     XmlText(verdict) +
                     "\" type=\"slower\">slower than the baseline by more "
                     "than 5 %: " +
                     XmlText(verdict) + "</failure>"),
            std::string::npos)
      << xml;
  // Slower, but within the allowance; faster: passed, the verdict as the case's output.
  EXPECT_NE(xml.find("<testcase name=\"Fib(46)\" classname=\"tandrel.fib\" time=\"30.900000\">\n"
                     "      <system-out>" +
                     XmlText(VerdictLine(gate.comparisons[1], true)) + "</system-out>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testcase name=\"Fib(47)\""), std::string::npos);
  // No verdict from one iteration: skipped, not passed.
  EXPECT_NE(
      xml.find("<skipped message=\"" + XmlText(VerdictLine(gate.comparisons[3], true)) + "\"/>"),
      std::string::npos)
      << xml;
}

}  // namespace
