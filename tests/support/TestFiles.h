// Files for tests: a scratch folder of a test's own, and a file read back whole.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace test_support {

// A folder of one test's own in the system's temporary folder, empty when the test starts and
// removed with all it holds when the folder object goes. Named after the test and the run's
// random seed, so that tests run at the same time (ctest -j, two builds' suites) never share
// one, and a folder that a crashed run left behind is emptied first.
class TScratchFolder {
 public:
  // `kind` names what the test keeps there: "history" gives "tandrel-history-SEED-TEST".
  explicit TScratchFolder(const std::string& kind) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    path_ = std::filesystem::temp_directory_path() /
            ("tandrel-" + kind + "-" + std::to_string(unit.random_seed()) + "-" +
             unit.current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TScratchFolder() {
    std::error_code ignored;  // a test that failed half-way may leave files it cannot remove
    std::filesystem::remove_all(path_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }
  // The path of `name` in the folder.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole of the file at `path`, byte for byte (no line ends translated); empty when it
// cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace test_support
