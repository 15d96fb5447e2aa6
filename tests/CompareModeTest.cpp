#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CompareMode.h"
#include "reports/BarChart.h"
#include "reports/ReportComparison.h"
#include "reports/ReportReader.h"
#include "reports/TerminalText.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
  }
  return text;
}

class CompareModeTest : public ::testing::Test {
 protected:
  void SetUp() override { err_ = std::tmpfile(); }
  void TearDown() override { std::fclose(err_); }

  // The example report with its machine changed and its Pi times scaled to `piMean`, in the
  // iterations and the summary alike, so that they still add up.
  std::string Report(const std::string& name, const std::string& host, double piMean,
                     bool piOnly = false) {
    std::ifstream example(TEST_DATA_DIR "/report-example.json");
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(example);
    if (piOnly) {
      document["options"]["workloads"] = {"pi"};
    }
    document["system"]["host_name"] = host;
    auto& seconds = document["summary"]["pi"]["seconds"];
    const double scale = piMean / seconds["mean"].get<double>();
    for (const char* figure : {"mean", "median", "minimum", "maximum", "standard_deviation"}) {
      seconds[figure] = seconds[figure].get<double>() * scale;
    }
    seconds["mean"] = piMean;
    for (auto& iteration : document["iterations"]) {
      for (auto& worker : iteration["workers"]) {
        if (worker["workload"] == "pi") {
          worker["seconds"] = worker["seconds"].get<double>() * scale;
        }
      }
    }
    const fs::path path = dir_ / fs::path(AsU8(name));
    fs::create_directories(path.parent_path());
    std::ofstream(path) << document.dump(2);
    return Utf8(path);
  }

  // The program's paths are UTF-8; a path's narrow string on Windows is in the ANSI code page.
  static std::u8string AsU8(const std::string& text) { return {text.begin(), text.end()}; }
  static std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
  }

  std::function<void(const std::string&)> Printer() {
    return [this](const std::string& text) { out_ += text; };
  }

  const test_support::TScratchFolder scratch_{"compare"};
  const fs::path& dir_ = scratch_.Path();
  std::string out_;
  std::FILE* err_ = nullptr;
};

TEST_F(CompareModeTest, TableChartAndExports) {
  TCliOptions options;
  options.compare = true;
  options.compareReports = {Report("a.json", "alpha", 100.0), Report("b.json", "beta", 50.0)};
  options.csvPath = (dir_ / "t.csv").string();
  options.markdownPath = (dir_ / "t.md").string();
  ASSERT_EQ(RunCompareMode(options, false, Printer(), err_), 0) << Contents(err_);
  EXPECT_EQ(Contents(err_), "");
  const std::string text = out_;
  EXPECT_NE(text.find("alpha"), std::string::npos) << text;
  EXPECT_NE(text.find("50.000 s  2.00 x faster"), std::string::npos) << text;

  std::ifstream csv(options.csvPath);
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header.rfind("Report,Machine,Processor,Pi(15000) mean [s],", 0), 0U) << header;
  std::ifstream markdown(options.markdownPath);
  std::string first;
  std::getline(markdown, first);
  EXPECT_EQ(first.rfind("| Report | Machine |", 0), 0U) << first;
}

// Texts a report can carry that would drive a terminal: a clipboard write, a title, a cleared
// screen, a forged verdict line, an 8-bit CSI and a right-to-left override.
const std::string kHostileHost =
    "evil\x1b]52;c;cm0gLXJmIH4=\x07\x1b]0;title\x07\x1b[2J\r\nPi(15000): faster\u009b1m\u202e";
const std::string kHostileProcessor = "=cmd|' /C calc'!A0 \x7f[x](http://e/)";

// True when `text` holds a byte a terminal acts on, a line break apart, or a character
// the host name should not have let through.
bool HasRawControl(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7f) {
      return true;
    }
  }
  return text.find("\u009b") != std::string::npos || text.find("\u202e") != std::string::npos;
}

TEST_F(CompareModeTest, AHostileReportIsShownNotObeyed) {
  TCliOptions options;
  options.compare = true;
  const std::string hostile = Report("h.json", kHostileHost, 50.0);
  {
    // The processor name as well.
    std::ifstream in(hostile);
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(in);
    document["system"]["processor_name"] = kHostileProcessor;
    std::ofstream(hostile) << document.dump(2);
  }
  options.compareReports = {Report("a.json", "alpha", 100.0), hostile};
  options.csvPath = (dir_ / "t.csv").string();
  options.markdownPath = (dir_ / "t.md").string();
  ASSERT_EQ(RunCompareMode(options, true, Printer(), err_), 0) << Contents(err_);
  EXPECT_FALSE(HasRawControl(out_)) << out_;
  EXPECT_NE(out_.find(R"(evil\x1b]52;c;cm0gLXJmIH4=\x07)"), std::string::npos) << out_;
  // No line of the output starts where the report's line break would have started one.
  EXPECT_EQ(out_.find("\nPi(15000): faster"), std::string::npos) << out_;
  // The table's columns still line up: the header and both rows are equally wide up to the
  // processor column.
  std::istringstream lines(out_);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // (Long names are shortened to keep the table within a terminal's width.)
  EXPECT_EQ(header.find("Processor"), second.find("=c")) << out_;

  // The CSV keeps the report's text, but as text for a spreadsheet; the Markdown shows it.
  const std::string csv = test_support::ReadWholeFile(options.csvPath);
  EXPECT_NE(csv.find(",'=cmd|' /C calc'!A0 \x7f[x](http://e/),"), std::string::npos) << csv;
  const std::string markdown = test_support::ReadWholeFile(options.markdownPath);
  EXPECT_FALSE(HasRawControl(markdown)) << markdown;
  EXPECT_NE(markdown.find(R"(=cmd\|' /C calc'!A0 \\x7f\[x\](http://e/))"), std::string::npos)
      << markdown;
}

TEST_F(CompareModeTest, ABaselinesHostileMachineIsShownNotObeyed) {
  TLoadedReport baseline = ReadReport(Report("base.json", kHostileHost, 100.0));
  const std::vector<std::string> lines =
      BaselineLines(baseline, CompareWithBaseline(baseline, baseline.workloads), true);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_FALSE(HasRawControl(line) || line.find('\n') != std::string::npos) << line;
  }
  EXPECT_NE(lines[0].find(R"((evil\x1b]52;c;)"), std::string::npos) << lines[0];
}

TEST_F(CompareModeTest, RefusesAReportThatCannotServeBeforePrintingAnything) {
  const std::string bad = (dir_ / "bad.json").string();
  std::ofstream(bad) << R"({"program": "Tandrel Threads Benchmark", "report_format": 9})";
  TCliOptions options;
  options.compare = true;
  options.compareReports = {Report("a.json", "alpha", 100.0), bad};
  EXPECT_EQ(RunCompareMode(options, false, Printer(), err_), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(Contents(err_), "tandrel-bench-cli: '" + bad +
                                "': the report's format version 9 differs from this program's "
                                "(2); run the benchmark again with this version\n");
}

// Refused before anything is printed, as a run refuses it before it starts.
TEST_F(CompareModeTest, AnExportThatCannotBeWrittenIsRefusedFirst) {
  TCliOptions options;
  options.compare = true;
  options.compareReports = {Report("a.json", "alpha", 100.0)};
  options.csvPath = (dir_ / "no-such-dir" / "t.csv").string();
  EXPECT_EQ(RunCompareMode(options, false, Printer(), err_), 2);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(Contents(err_), "tandrel-bench-cli: cannot write '" + options.csvPath +
                                "': No such file or directory\n");
}

// --quiet leaves the table and the chart out, as it leaves a run's result lines out: the exports
// are still written, to a file or to standard output.
TEST_F(CompareModeTest, QuietLeavesTheTableOutButNotTheExports) {
  const struct {
    std::string markdownPath;
    bool quiet;
    std::string printed;  // the start of what goes to standard output; empty: nothing
  } cases[] = {
      {"t.md", false, "Report  "},
      {"t.md", true, ""},
      {"-", true, "| Report | Machine |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdownPath + (c.quiet ? " quiet" : ""));
    out_.clear();
    TCliOptions options;
    options.compare = true;
    options.quiet = c.quiet;
    options.compareReports = {Report("a.json", "alpha", 100.0), Report("b.json", "beta", 50.0)};
    options.csvPath = (dir_ / "t.csv").string();
    options.markdownPath = c.markdownPath == "-" ? "-" : (dir_ / c.markdownPath).string();
    fs::remove(options.csvPath);
    ASSERT_EQ(RunCompareMode(options, false, Printer(), err_), 0) << Contents(err_);
    EXPECT_EQ(out_.substr(0, c.printed.size()), c.printed) << out_;
    EXPECT_EQ(out_.empty(), c.printed.empty()) << out_;
    EXPECT_TRUE(fs::exists(options.csvPath));
  }
}

// Names in the ANSI code page of a Western Windows and outside it, in the folder and in the file:
// every report is read, every export written under the name given, and the table still fits
// a console of 80 columns, each long name shortened to its start and its file name.
TEST_F(CompareModeTest, AnyNameIsReadWrittenAndShortenedInCharacters) {
  const std::string latin = "Jos\u00e9 " + std::string(40, 'x') + "/r\u00e9sum\u00e9.json";
  const std::string cjk = "\u6e2c\u8a66 " + std::string(40, 'y') + "/\u5831\u544a.json";
  TCliOptions options;
  options.compare = true;
  // One workload: the numbers of both take 74 columns, which no shortening of names can help.
  options.compareReports = {Report(latin, "alpha", 100.0, true),
                            Report(cjk, "\u03b2\u03ae\u03c4\u03b1", 50.0, true)};
  options.csvPath = Utf8(dir_ / fs::path(AsU8("\u6e2c\u8a66 " + std::string(40, 'y'))) /
                         fs::path(u8"r\u00e9sum\u00e9.csv"));
  options.markdownPath = Utf8(dir_ / fs::path(u8"Jos\u00e9 \u5831\u544a.md"));
  ASSERT_EQ(RunCompareMode(options, false, Printer(), err_), 0) << Contents(err_);
  EXPECT_EQ(Contents(err_), "");

  std::istringstream table(out_);
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line) && !line.empty();) {
    rows.push_back(line);
    EXPECT_LE(DisplayWidth(line), 80u) << line;
  }
  ASSERT_EQ(rows.size(), 3u) << out_;
  // Cut by characters, never inside one: the start and the end of each name are kept.
  // The file's own name is kept whole, after as much of its folders as fits.
  EXPECT_EQ(
      rows[1].rfind(options.compareReports[0].substr(0, 1) + ".../r\u00e9sum\u00e9.json  ", 0), 0u)
      << out_;
  EXPECT_EQ(rows[2].rfind(options.compareReports[1].substr(0, 3) + ".../\u5831\u544a.json  ", 0),
            0u)
      << out_;
  EXPECT_NE(rows[2].find("\u03b2\u03ae\u03c4\u03b1"), std::string::npos) << rows[2];

  // The exports, under the names given, keep every name whole.
  const std::string csvText = test_support::ReadWholeFile(fs::path(AsU8(options.csvPath)));
  EXPECT_NE(csvText.find(options.compareReports[1]), std::string::npos) << csvText;
  EXPECT_TRUE(fs::exists(fs::path(AsU8(options.markdownPath))));
}

// A report's host name of megabytes: the table, the charts and the page show as much of it as
// fits, so that memory and output stay proportional to what is shown. Reading the report cuts
// the name to its first 64 KiB, which the CSV keeps as it was read.
TEST_F(CompareModeTest, AHugeNameCostsWhatIsShown) {
  const std::string wide = [] {
    std::string text;
    for (int k = 0; k < (1 << 19); ++k) {
      text += "\u6e2c";
    }
    return text;
  }();
  const struct {
    const char* name;
    std::string host;
  } cases[] = {
      {"letters", std::string(4 << 20, 'h')},
      {"escapes", std::string(1 << 19, '\x1b')},
      {"wide characters", wide},
      {"a letter and its marks",
       [] {
         // Appended: GCC 12 at -O3 warns falsely of an overlap in "a" + std::string.
         std::string marked = "a";
         for (int k = 0; k < (1 << 19); ++k) {
           marked += "\u0301";
         }
         return marked;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.clear();
    TCliOptions options;
    options.compare = true;
    options.compareReports = {Report("a.json", "alpha", 100.0),
                              Report("cases/huge.json", c.host, 50.0)};
    options.csvPath = Utf8(dir_ / "t.csv");
    options.htmlPath = Utf8(dir_ / "t.html");
    ASSERT_EQ(RunCompareMode(options, true, Printer(), err_), 0) << Contents(err_);
    EXPECT_LT(out_.size(), 8192u);
    std::istringstream lines(out_);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(DisplayWidth(line), 120u) << line;
    }
    EXPECT_NE(out_.find("huge.json  "), std::string::npos) << out_.substr(0, 4000);
    EXPECT_LT(fs::file_size(dir_ / "t.html"), 96u * 1024u);
    const std::string csv = test_support::ReadWholeFile(dir_ / "t.csv");
    EXPECT_LT(csv.size(), 2u * 65536u) << c.name;
    const std::size_t start = csv.find(c.host.substr(0, 10000));
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(csv.find("\xE2\x80\xA6", start), std::string::npos);
  }
}

}  // namespace
