// The saved runs: which files count, how @references resolve, where the next run goes, and
// the listing with each machine's trend.
#include "reports/History.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "cli/HistoryMode.h"
#include "reports/Sparkline.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "{}"; }
  std::string Folder() const { return folder_.string(); }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  const test_support::TScratchFolder scratch_{"history"};
  const fs::path& folder_ = scratch_.Path();
};

// Ids are whatever a name holds up to 64 bits: past 2^32 they go on counting; a number too
// large for an id is named as skipped, never taken for a run.
TEST_F(HistoryTest, CountsOnlySavedRunsInTheOrderSaved) {
  for (const char* name : {"run-10.json", "run-1.json", "run-3.json", "run-02.json", "run-.json",
                           "run-4x.json", "other.json", "run-5.json.tmp", "run-99999999999.json",
                           "run-4294967296.json", "run-18446744073709551615.json",
                           "run-18446744073709551616.json", "run--1.json", ".run-1-2-3.partial"}) {
    Touch(name);
  }
  fs::create_directory(folder_ / "run-7.json.d");
  fs::create_directory(folder_ / "run-8.json");
  const THistoryScan scan = THistory(Folder()).Scan();
  std::vector<std::uint64_t> ids;
  for (const THistoryRun& run : scan.runs) {
    ids.push_back(run.id);
  }
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 10, 4294967296ULL, 99999999999ULL,
                                             18446744073709551615ULL}));
  EXPECT_EQ(scan.highest, 18446744073709551615ULL);
  ASSERT_EQ(scan.skipped.size(), 2u);
  EXPECT_EQ(scan.skipped[0].path, PathOf("run-18446744073709551616.json"));
  EXPECT_EQ(scan.skipped[0].reason, "its number is too large for a run's id");
  EXPECT_EQ(scan.skipped[1].path, PathOf("run-8.json"));
  EXPECT_EQ(scan.skipped[1].reason, "a folder, not a file");
  EXPECT_EQ(scan.error, "");
  EXPECT_TRUE(THistory(PathOf("missing")).Runs().empty());
  EXPECT_EQ(THistory(PathOf("missing")).Scan().error, "");
  // A history that is not a folder is not an empty one.
  EXPECT_NE(THistory(PathOf("other.json")).Scan().error, "");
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
      {"@99999999999999", "", "no saved run has that id"},
      {"@18446744073709551616", "", "named @last, @-N or @ID"},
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

// Saves `text` as a run; the path saved, or "!" and the reason.
std::string Save(const THistory& history, const std::string& text) {
  std::string saved;
  std::string error;
  if (!history.Save([&](const THistory::TWriter& write) { return write(text); }, saved, error)) {
    return "!" + error;
  }
  return saved;
}

TEST_F(HistoryTest, TheNextRunGoesAfterTheHighestIntoAPrivateFolder) {
  const THistory history(PathOf("deep/er/history"));
  const fs::path folder = folder_ / "deep/er/history";
  EXPECT_EQ(Save(history, "first"), (folder / "run-1.json").string());
  EXPECT_EQ(test_support::ReadWholeFile((folder / "run-1.json").string()), "first");
  // Windows keeps no such bits (every folder reads as 0777): there the profile keeps it private.
  if (fs::status(folder_).permissions() != fs::perms::all) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder_ / "deep").permissions() & fs::perms::all, fs::perms::owner_all);
  }
  // A folder that exists keeps its mode: the user chose it.
  if (fs::status(folder_).permissions() != fs::perms::all) {
    fs::create_directories(folder_ / "shared/history");
    const fs::perms chosen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(folder_ / "shared/history", chosen);
    EXPECT_EQ(Save(THistory(PathOf("shared/history")), "x"),
              (folder_ / "shared/history/run-1.json").string());
    EXPECT_EQ(fs::status(folder_ / "shared/history").permissions(), chosen);
  }
  Touch("a-file");
  EXPECT_EQ(Save(THistory(PathOf("a-file/history")), "x").rfind("!", 0), 0u);
  EXPECT_FALSE(fs::exists(folder_ / "a-file/history"));
  EXPECT_EQ(Save(THistory(""), "x"), "!this user has no data folder");
}

TEST_F(HistoryTest, IdsComeFromWhatIsThereAndNeverWrap) {
  const struct {
    std::vector<std::string> present;
    std::string saved;  // "!": refused with this reason
  } cases[] = {
      {{}, "run-1.json"},
      {{"run-41.json", "run-7.json"}, "run-42.json"},
      {{"run-4294967295.json"}, "run-4294967296.json"},
      {{"run-18446744073709551614.json"}, "run-18446744073709551615.json"},
      {{"run-18446744073709551615.json"},
       "!'run-18446744073709551615.json' holds the last id there is"},
      {{"run-99999999999999999999.json", "run-2.json"}, "run-3.json"},
      {{"run-5.json/"}, "run-6.json"},  // a folder named like a run: its id is taken all the same
      {{"run-02.json", "notes.txt"}, "run-1.json"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path folder = folder_ / ("case-" + std::to_string(n++));
    fs::create_directories(folder);
    for (const std::string& name : c.present) {
      if (name.back() == '/') {
        fs::create_directory(folder / name);
      } else {
        std::ofstream(folder / name) << "{}";
      }
    }
    const std::string saved = Save(THistory(folder.string()), "report");
    if (c.saved.front() == '!') {
      EXPECT_EQ(saved, c.saved);
      continue;
    }
    EXPECT_EQ(saved, (folder / c.saved).string());
    EXPECT_EQ(test_support::ReadWholeFile(saved), "report");
    // Nothing else is left behind: no temporary file, nothing replaced.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
      ++entries;
    }
    EXPECT_EQ(entries, c.present.size() + 1) << c.saved;
  }
}

// A writer that fails leaves no file at all, named like a run or not.
TEST_F(HistoryTest, AFailedSaveLeavesNothing) {
  std::string saved;
  std::string error;
  EXPECT_FALSE(THistory(Folder()).Save(
      [](const THistory::TWriter& write) { return write("half") && false; }, saved, error));
  EXPECT_EQ(saved, "");
  EXPECT_TRUE(fs::is_empty(folder_));
}

// Savers that finish at the same moment all keep their runs, each under its own id, whole.
TEST_F(HistoryTest, ConcurrentSavesKeepEveryRun) {
  constexpr int kThreads = 8;
  constexpr int kEach = 6;
  const THistory history(PathOf("history"));
  std::vector<std::vector<std::string>> saved(kThreads);
  {
    std::vector<std::thread> savers;
    for (int t = 0; t < kThreads; ++t) {
      savers.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          saved[t].push_back(
              Save(history, "saver " + std::to_string(t) + " run " + std::to_string(i)));
        }
      });
    }
    for (std::thread& saver : savers) {
      saver.join();
    }
  }
  std::set<std::string> paths;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      const std::string& path = saved[t][static_cast<std::size_t>(i)];
      ASSERT_NE(path.front(), '!') << path;
      EXPECT_EQ(test_support::ReadWholeFile(path),
                "saver " + std::to_string(t) + " run " + std::to_string(i));
      paths.insert(path);
    }
  }
  EXPECT_EQ(paths.size(), std::size_t{kThreads * kEach});
  const std::vector<THistoryRun> runs = history.Runs();
  ASSERT_EQ(runs.size(), std::size_t{kThreads * kEach});
  EXPECT_EQ(runs.back().id, std::uint64_t{kThreads * kEach});  // no id skipped or repeated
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

// A run of four copies counts its iterations, not its workers, and makes a trend of its own;
// a scaling run, whose times mix its copy counts, is listed but is no point of a trend.
TEST(HistoryListing, RunsOfCopiesAndScalingRunsStayOutOfTheOneCopyTrend) {
  TLoadedReport copies = Report("alpha", "2026-12-02T10:00:00Z", 8.0L);
  copies.workloads[0].copies = 4;
  copies.workloads[0].seconds.count = 12;  // 3 iterations of 4 workers
  TLoadedReport scaling = Report("alpha", "2026-12-03T10:00:00Z", 30.0L);
  scaling.workloads[0].seconds.count = 9;  // 3 iterations at 1 copy, 3 at 2
  scaling.scaling = {{TWorkload::wlFib, 46, {1, 5.0L, 1.0L, 1.0L}},
                     {TWorkload::wlFib, 46, {2, 5.0L, 2.0L, 1.0L}}};
  // Rows built one by one: GCC 12 at -O3 warns falsely of an uninitialised path in a braced
  // list of them.
  std::vector<THistoryRow> rows;
  rows.push_back(
      THistoryRow{THistoryRun{1, "run-1.json"}, Report("alpha", "2026-12-01T10:00:00Z", 5.0L)});
  rows.push_back(THistoryRow{THistoryRun{2, "run-2.json"}, copies});
  rows.push_back(THistoryRow{THistoryRun{3, "run-3.json"}, scaling});
  rows.push_back(
      THistoryRow{THistoryRun{4, "run-4.json"}, Report("alpha", "2026-12-04T10:00:00Z", 6.0L)});
  const std::vector<std::string> lines = HistoryListing(rows, false);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_NE(lines[2].find("fib n=46   3 "), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("  Fib(46) x4 8.000 s"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("fib n=46   3 "), std::string::npos) << lines[3];
  std::string listing;
  for (const std::string& line : lines) {
    listing += line + "\n";
  }
  EXPECT_NE(listing.find("  Fib(46)    _#  5.000 s .. 6.000 s\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Fib(46) x4 =  8.000 s .. 8.000 s\n"), std::string::npos) << listing;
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
