// Files read whole that may be anything the user named: pipes, devices, folders.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/InputFile.h"
#include "platform/system/Interrupt.h"

namespace {

// A pipe whose read end is named by its /dev/fd path, as `<(command)` names one.
struct TPipe {
  TPipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
  ~TPipe() {
    close(ends[0]);
    CloseWriter();
  }
  void CloseWriter() {
    if (ends[1] != -1) {
      close(ends[1]);
      ends[1] = -1;
    }
  }
  std::string Path() const { return "/dev/fd/" + std::to_string(ends[0]); }
  int ends[2] = {-1, -1};
};

TEST(InputFilePosixTest, ReadsFilesAndPipesWholeWithinTheLimit) {
  const std::string file = testing::TempDir() + "input-file-test.json";
  std::ofstream(file) << "0123456789";
  std::string text;
  EXPECT_EQ(plat::ReadInputFile(file, 10, text), "");
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(plat::ReadInputFile(file, 9, text), "larger than 9 bytes, the most this program reads");
  std::remove(file.c_str());

  for (const std::size_t limit : {std::size_t{1} << 20, std::size_t{100'000}}) {
    // More than a pipe holds at once, so that the read waits for its writer between chunks.
    const std::string written(200'000, 'x');
    TPipe pipe;
    std::thread writer([&] {
      std::size_t done = 0;
      while (done < written.size()) {
        const ssize_t n = write(pipe.ends[1], written.data() + done, written.size() - done);
        if (n <= 0) {
          break;  // the reader gave up at its limit
        }
        done += static_cast<std::size_t>(n);
      }
      pipe.CloseWriter();
    });
    const std::string reason = plat::ReadInputFile(pipe.Path(), limit, text);
    // Drains what a reader that stopped at its limit left, so that the writer can finish.
    char rest[4096];
    while (read(pipe.ends[0], rest, sizeof rest) > 0) {
    }
    writer.join();
    if (limit > written.size()) {
      EXPECT_EQ(reason, "");
      EXPECT_EQ(text, written);
    } else {
      EXPECT_EQ(reason, "larger than 100000 bytes, the most this program reads");
      EXPECT_EQ(text, "");
    }
  }
}

TEST(InputFilePosixTest, RefusesWhatHoldsNoDocument) {
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file or a pipe"},  // would never end
      {"/dev/null", "not a regular file or a pipe"},
      {testing::TempDir(), std::strerror(EISDIR)},
      {"/no/such/report.json", std::strerror(ENOENT)},
  };
  for (const auto& [path, reason] : cases) {
    std::string text;
    EXPECT_EQ(plat::ReadInputFile(path, 1 << 20, text), reason) << path;
  }
}

// The writer is there but writes nothing: only an interrupt ends the wait, on a pipe named by
// its path and on standard input.
TEST(InputFilePosixTest, AnInterruptEndsAReadThatWaits) {
  for (const bool standardInput : {false, true}) {
    SCOPED_TRACE(standardInput ? "standard input" : "named pipe");
    TPipe pipe;
    const int savedInput = dup(STDIN_FILENO);
    if (standardInput) {
      dup2(pipe.ends[0], STDIN_FILENO);
    }
    std::thread interrupter([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      plat::RequestInterrupt(SIGINT);
    });
    std::string text;
    EXPECT_EQ(plat::ReadInputFile(standardInput ? "-" : pipe.Path(), 1 << 20, text), "interrupted");
    interrupter.join();
    plat::ClearInterrupt();
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
  }
}

}  // namespace
