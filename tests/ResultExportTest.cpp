#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cli/ResultExport.h"

namespace {

const std::vector<TWorkerRow> kWorkers = {
    {1, "pi", 15000, 112.406L, 112.25L, 1026.01},
    {1, "fib", 46, 108.932L, std::nullopt, 1025.59},
    {2, "fib", 30, 0.1L, 0.0996L, std::nullopt},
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
  EXPECT_EQ(CsvSummaryRows({"pi", 15000, seconds, std::nullopt}),
            "mean,,pi,15000,2.5,,\r\n"
            "median,,pi,15000,2.5,,\r\n"
            "minimum,,pi,15000,2,,\r\n"
            "maximum,,pi,15000,3,,\r\n"
            "standard_deviation,,pi,15000,0.7071067811865476,,\r\n");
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
  const std::string document =
      MarkdownDocument({kWorkers[0], kWorkers[1]}, {{"pi", 15000, seconds, scores}});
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
