#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CompareMode.h"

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
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tandrel-compare-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(err_);
    fs::remove_all(dir_);
  }

  // The example report with its machine and Pi mean changed.
  std::string Report(const std::string& name, const std::string& host, double piMean) {
    std::ifstream example(TEST_DATA_DIR "/report-example.json");
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(example);
    document["system"]["host_name"] = host;
    document["summary"]["pi"]["seconds"]["mean"] = piMean;
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << document.dump(2);
    return path;
  }

  std::function<void(const std::string&)> Printer() {
    return [this](const std::string& text) { out_ += text; };
  }

  fs::path dir_;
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

}  // namespace
