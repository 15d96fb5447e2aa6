// The saved runs: which files count, how @references resolve, where the next run goes, and
// the listing with each machine's trend.
#include "reports/History.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "reports/Sparkline.h"

namespace fs = std::filesystem;

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("tandrel-history-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "{}"; }
  std::string Folder() const { return folder_.string(); }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(HistoryTest, CountsOnlySavedRunsInTheOrderSaved) {
  for (const char* name : {"run-10.json", "run-1.json", "run-3.json", "run-02.json", "run-.json",
                           "run-4x.json", "other.json", "run-5.json.tmp", "run-99999999999.json"}) {
    Touch(name);
  }
  fs::create_directory(folder_ / "run-7.json.d");
  std::vector<unsigned> ids;
  for (const THistoryRun& run : THistory(Folder()).Runs()) {
    ids.push_back(run.id);
  }
  EXPECT_EQ(ids, (std::vector<unsigned>{1, 3, 10}));
  EXPECT_TRUE(THistory(PathOf("missing")).Runs().empty());
}

TEST_F(HistoryTest, ResolvesReferencesToSavedRuns) {
  for (const char* name : {"run-1.json", "run-3.json", "run-10.json"}) {
    Touch(name);
  }
  const THistory history(Folder());
  const struct {
    const char* reference;
    const char* file;  // empty: refused with this text
    const char* refusal;
  } cases[] = {
      {"@last", "run-10.json", ""},
      {"@-0", "run-10.json", ""},
      {"@-1", "run-3.json", ""},
      {"@-2", "run-1.json", ""},
      {"@3", "run-3.json", ""},
      {"@-3", "", "only 3 runs are saved"},
      {"@4", "", "no saved run has that id"},
      {"@", "", "named @last, @-N or @ID"},
      {"@lastx", "", "named @last, @-N or @ID"},
      {"@-", "", "named @last, @-N or @ID"},
      {"@1e3", "", "named @last, @-N or @ID"},
      {"@99999999999999", "", "named @last, @-N or @ID"},
  };
  for (const auto& c : cases) {
    if (*c.file != '\0') {
      EXPECT_EQ(history.Resolve(c.reference), PathOf(c.file)) << c.reference;
      continue;
    }
    try {
      history.Resolve(c.reference);
      ADD_FAILURE() << c.reference << " resolved";
    } catch (const EReportRefused& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.refusal), std::string::npos)
          << c.reference << ": " << refusal.what();
      EXPECT_NE(std::string(refusal.what()).find(c.reference), std::string::npos);
    }
  }
  EXPECT_THROW(THistory(PathOf("empty")).Resolve("@last"), EReportRefused);
}

TEST_F(HistoryTest, TheNextRunGoesAfterTheHighestIntoAPrivateFolder) {
  const THistory history(PathOf("deep/er/history"));
  std::string error;
  const fs::path folder = folder_ / "deep/er/history";
  EXPECT_EQ(history.NextRunPath(error), (folder / "run-1.json").string());
  EXPECT_EQ(error, "");
  // Windows keeps no such bits (every folder reads as 0777): there the profile keeps it private.
  if (fs::status(folder_).permissions() != fs::perms::all) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  std::ofstream(folder / "run-41.json") << "{}";
  EXPECT_EQ(history.NextRunPath(error), (folder / "run-42.json").string());
  EXPECT_EQ(THistory(folder.string()).Runs().back().path, (folder / "run-41.json").string());

  Touch("a-file");
  EXPECT_EQ(THistory(PathOf("a-file/history")).NextRunPath(error), "");
  EXPECT_NE(error, "");
}

TLoadedReport Report(const std::string& host, const std::string& when, long double fib) {
  TLoadedReport report{};
  report.hostName = host;
  report.processorName = "CPU";
  report.timestamp = when;
  report.fibN = 46;
  report.workloads = {{TWorkload::wlFib, 46, {3, fib, 0.1L}, 1000.0L}};
  return report;
}

TEST(HistoryListing, ListsRunsAndEachMachinesTrend) {
  const std::vector<THistoryRow> rows = {
      {{1, "run-1.json"}, Report("alpha", "2026-12-01T10:00:00Z", 5.0L)},
      {{2, "run-2.json"}, Report("beta", "2026-12-02T11:30:00Z", 9.0L)},
      {{3, "run-3.json"}, Report("alpha", "2026-12-03T12:45:10Z", 6.0L)},
      {{4, "run-4.json"}, Report("alpha", "2026-12-04T09:05:00Z", 5.5L)},
  };
  const std::vector<std::string> lines = HistoryListing(rows, true);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0].rfind("id  ", 0), 0u) << lines[0];
  EXPECT_NE(lines[3].find("@3  2026-12-03 12:45:10  alpha"), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("fib n=46   3  "), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("Fib(46) 6.000 s, score 1000"), std::string::npos) << lines[3];
  const std::string listing = [&] {
    std::string all;
    for (const std::string& line : lines) {
      all += line + "\n";
    }
    return all;
  }();
  EXPECT_NE(listing.find("alpha, CPU:\n  Fib(46)    \u2581\u2588\u2585  5.000 s .. 5.500 s\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("beta, CPU:\n  Fib(46)    \u2585  9.000 s .. 9.000 s\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(HistoryListing({}, true), std::vector<std::string>{"No runs are saved yet."});

  // A host name that would drive the terminal is shown as text, in the rows and the trends.
  const std::vector<std::string> hostile =
      HistoryListing({{{1, "run-1.json"}, Report("evil\x1b]0;t\x07\nx", "", 5.0L)}}, true);
  for (const std::string& line : hostile) {
    EXPECT_EQ(line.find_first_of("\x1b\x07\n"), std::string::npos) << line;
  }
  EXPECT_NE(hostile[1].find(R"(evil\x1b]0;t\x07\x0ax)"), std::string::npos) << hostile[1];
}

TEST(Sparkline, ScalesBetweenTheSmallestAndLargest) {
  const struct {
    std::vector<long double> values;
    const char* blocks;
    const char* ascii;
  } cases[] = {
      {{1, 2, 3}, "\u2581\u2585\u2588", "_=#"},
      {{4, 4}, "\u2585\u2585", "=="},
      {{1, NAN, 8}, "\u2581 \u2588", "_ #"},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sparkline(c.values, true), c.blocks);
    EXPECT_EQ(Sparkline(c.values, false), c.ascii);
  }
}

}  // namespace
