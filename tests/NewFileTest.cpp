// A new file is named only when no file has the name: a taken name is refused and left as it
// was, on every system and by both ways of naming.
#include "platform/system/NewFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class NewFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    return test_support::ReadWholeFile(folder_ / name);
  }
  std::size_t Entries() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) {
      ++count;
    }
    return count;
  }

  const test_support::TScratchFolder scratch_{"newfile"};
  const fs::path& folder_ = scratch_.Path();
};

TEST_F(NewFileTest, ATakenNameIsRefusedAndAFreeOneTaken) {
  const struct {
    const char* how;
    std::function<int(const std::string&, const std::string&)> rename;
  } ways[] = {{"rename", plat::RenameNoReplace}, {"link", plat::LinkNoReplace}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Write("new", "new");
    Write("taken", "old");
    EXPECT_EQ(way.rename(PathOf("new"), PathOf("taken")), EEXIST);
    EXPECT_EQ(Read("taken"), "old");
    EXPECT_EQ(Read("new"), "new");
    EXPECT_EQ(way.rename(PathOf("new"), PathOf("free")), 0);
    EXPECT_EQ(Read("free"), "new");
    EXPECT_FALSE(fs::exists(folder_ / "new"));
    fs::remove(folder_ / "free");
    fs::remove(folder_ / "taken");
  }
}

TEST_F(NewFileTest, IsNamedWholeOnlyOnceAndLeavesNoTemporaryFile) {
  Write("run-1.json", "someone else's");
  {
    plat::TNewFile file(folder_.string());
    ASSERT_TRUE(file.Open()) << file.Error();
    EXPECT_TRUE(file.Write("mine, "));
    EXPECT_TRUE(file.Write("whole"));
    EXPECT_EQ(Entries(), 2u);  // the temporary file, under no run's name
    EXPECT_EQ(file.Publish(PathOf("run-1.json")), EEXIST);
    EXPECT_EQ(file.Publish(PathOf("run-2.json")), 0) << file.Error();
  }
  EXPECT_EQ(Read("run-1.json"), "someone else's");
  EXPECT_EQ(Read("run-2.json"), "mine, whole");
  EXPECT_EQ(Entries(), 2u);

  {
    plat::TNewFile abandoned(folder_.string());
    ASSERT_TRUE(abandoned.Open());
    EXPECT_TRUE(abandoned.Write("never named"));
  }
  EXPECT_EQ(Entries(), 2u);

  plat::TNewFile nowhere(PathOf("missing"));
  EXPECT_FALSE(nowhere.Open());
  EXPECT_NE(nowhere.Error(), "");
}

}  // namespace
