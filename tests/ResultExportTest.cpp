#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "reports/ResultExport.h"

namespace {

const std::vector<TWorkerRow> kWorkers = {
    {1, TWorkload::wlPi, 15000, 112.406L, 112.25L, 1026.01},
    {1, TWorkload::wlFib, 46, 108.932L, std::nullopt, 1025.59},
    {2, TWorkload::wlFib, 30, 0.1L, 0.0996L, std::nullopt},
};

TEST(ResultExportTest, CsvFieldsAndRecords) {
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvRecord({"a", "", "c,d"}), "a,,\"c,d\"\r\n");

  EXPECT_EQ(CsvWorkerRow(kWorkers[0]), "worker,1,pi,15000,112.406,112.25,1026.01\r\n");
  EXPECT_EQ(CsvWorkerRow(kWorkers[1]), "worker,1,fib,46,108.932,,1025.59\r\n");
  EXPECT_EQ(CsvWorkerRow(kWorkers[2]), "worker,2,fib,30,0.1,0.0996,\r\n");

  const TSummary seconds{2.5L, 2.5L, 2.0L, 3.0L, 0.7071067811865476L, 2};
  EXPECT_EQ(CsvSummaryRows({TWorkload::wlPi, 15000, seconds, std::nullopt}),
            "mean,,pi,15000,2.5,,\r\n"
            "median,,pi,15000,2.5,,\r\n"
            "minimum,,pi,15000,2,,\r\n"
            "maximum,,pi,15000,3,,\r\n"
            "standard_deviation,,pi,15000,0.7071067811865476,,\r\n");
}

TEST(ResultExportTest, CsvTextThatASpreadsheetWouldEvaluateIsNeutralised) {
  const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {"=1+2", "'=1+2"},
      {"+1-1", "'+1-1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=cmd", "'\t=cmd"},
      {"\r=cmd", "\"'\r=cmd\""},
      {"=HYPERLINK(\"http://x/?\"&A1,\"go\")", "\"'=HYPERLINK(\"\"http://x/?\"\"&A1,\"\"go\"\")\""},
      {"-inf", "'-inf"},
      {"-", "'-"},
      {"a=b", "a=b"},
      {" =1", " =1"},
      // Numbers as PlainNumber writes them stay numbers, their sign included.
      {"-0.5", "-0.5"},
      {"-1e-05", "-1e-05"},
      {"-1e+20", "-1e+20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvField(c.field), c.written) << c.field;
  }
  EXPECT_EQ(CsvRecord({"=x", PlainNumber(-2.5L)}), "'=x,-2.5\r\n");
}

TEST(ResultExportTest, MarkdownCellsShowTextNotMarkup) {
  const struct {
    std::string cell;
    std::string written;
  } cases[] = {
      {"a|b", "a\\|b"},
      {"two\nlines\r", "two lines "},
      {"C:\\bench", "C:\\\\bench"},
      {"[click](http://evil/)", "\\[click\\](http://evil/)"},
      {"![img](x)", "!\\[img\\](x)"},
      {"<img src=x onerror=alert(1)>", "\\<img src=x onerror=alert(1)\\>"},
      {"&lt;b&gt;", "\\&lt;b\\&gt;"},
      {"*bold* _em_ ~~del~~", "\\*bold\\* \\_em\\_ \\~\\~del\\~\\~"},
      {"`code`", "\\`code\\`"},
      {"bench-1 (x86_64)", "bench-1 (x86\\_64)"},
      {"Pi(15000)", "Pi(15000)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkdownTable({"Machine [name]"}, {{c.cell}}),
              "| Machine [name] |\n|:---|\n| " + c.written + " |\n")
        << c.cell;
  }
}

TEST(ResultExportTest, NumbersRoundTripAndMissingValuesStayEmpty) {
  EXPECT_EQ(std::stod(PlainNumber(0.1L + 0.2L)), static_cast<double>(0.1L + 0.2L));
  EXPECT_EQ(PlainNumber(std::numeric_limits<long double>::quiet_NaN()), "");
  EXPECT_EQ(FixedNumber(std::numeric_limits<long double>::infinity(), 2), "");
  EXPECT_EQ(FixedNumber(2.0005L, 3), "2.001");
}

TEST(ResultExportTest, MarkdownTables) {
  const TSummary seconds{2.5L, 2.5L, 2.0L, 3.0L, 0.5L, 2};
  const TSummary scores{1000.0L, 1000.0L, 990.0L, 1010.0L, 10.0L, 2};
  // Pieced together as a run writes its export: the workers' rows as they complete, then the
  // summary.
  const std::string document = MarkdownWorkerHeader() + MarkdownWorkerRow(kWorkers[0]) +
                               MarkdownWorkerRow(kWorkers[1]) + "\n" + MarkdownSummaryHeader() +
                               MarkdownSummaryRow({TWorkload::wlPi, 15000, seconds, scores});
  EXPECT_EQ(document,
            "| Iteration | Worker | Time [s] | CPU time [s] | Score |\n"
            "|:---|:---|---:|---:|---:|\n"
            "| 1 | Pi(15000) | 112.406 | 112.250 | 1026.01 |\n"
            "| 1 | Fib(46) | 108.932 |  | 1025.59 |\n"
            "\n"
            "| Worker | Iterations | Mean [s] | Std. dev. [s] | Median [s] | Min [s] | Max [s] | "
            "Mean score |\n"
            "|:---|---:|---:|---:|---:|---:|---:|---:|\n"
            "| Pi(15000) | 2 | 2.500 | 0.500 | 2.500 | 2.000 | 3.000 | 1000.00 |\n");
  // A bar or a line break inside a cell would break the table.
  EXPECT_EQ(MarkdownTable({"Name"}, {{"a|b\nc"}}), "| Name |\n|:---|\n| a\\|b c |\n");
}

}  // namespace
