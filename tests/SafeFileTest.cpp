// Files replaced whole or not at all, and what is not a file written into as it is: the target
// keeps its kind and its permission bits, nothing but the target is ever left in its folder,
// and a link is followed only when someone we trust made it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/system/Interrupt.h"
#include "platform/system/SafeFile.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  static std::string Read(const std::string& path) { return test_support::ReadWholeFile(path); }
  static bool Replace(const std::string& path, const std::string& text) {
    plat::TSafeFile file(path);
    return file.Open() && file.Write(text) && file.Commit();
  }

  const test_support::TScratchFolder scratch_{"safe-file"};
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(SafeFileTest, NothingButTheTargetIsInItsFolderWhileTheContentIsWritten) {
  const std::string path = File("r.json");
  std::ofstream(path) << "old";
  {
    plat::TSafeFile file(path);
    ASSERT_TRUE(file.Open()) << file.Error();
    ASSERT_TRUE(file.Write("new"));
    // A kill now (SIGKILL, SIGQUIT) must leave no half-written file behind.
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Read(path), "old");
    ASSERT_TRUE(file.Commit()) << file.Error();
  }
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeFileTest, AReplacedFileKeepsItsPermissionBits) {
  for (const mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(mode);
    const std::string path = File("r.json");
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Replace(path, "new"));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, mode);
    EXPECT_EQ(Read(path), "new");
  }
}

TEST_F(SafeFileTest, AFifoIsWrittenIntoNotReplaced) {
  const std::string path = File("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // A reader that is already there, as `cat fifo` would be.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_NE(reader, -1);
  EXPECT_EQ(plat::CheckFileDestination(path), "");
  EXPECT_TRUE(Replace(path, "{\"report\": 1}\n"));
  char buffer[64] = {};
  const ssize_t got = read(reader, buffer, sizeof buffer);
  close(reader);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "{\"report\": 1}\n");
  struct stat status {};
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeFileTest, AnOwnLinkIsFollowedAndKept) {
  fs::create_directory(dir_ / "runs");
  const std::string real = File("runs/today.json");
  std::ofstream(real) << "old";
  const std::string link = File("latest.json");
  ASSERT_EQ(symlink("runs/today.json", link.c_str()), 0);
  ASSERT_TRUE(Replace(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
  // A link to a name not there yet creates the file it points to.
  const std::string dangling = File("next.json");
  ASSERT_EQ(symlink("runs/tomorrow.json", dangling.c_str()), 0);
  ASSERT_TRUE(Replace(dangling, "next"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(Read(File("runs/tomorrow.json")), "next");
}

// In a shared sticky folder such as /tmp, another user's link to one of our files must not
// make us replace that file.
TEST_F(SafeFileTest, ALinkPlantedByAnotherUserIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can make a link owned by another user";
  }
  ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
  const std::string victim = File("victim");
  std::ofstream(victim) << "precious";
  const std::string link = File("report.json");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 4321, 4321), 0);
  EXPECT_EQ(plat::CheckFileDestination(link), "Permission denied");
  plat::TSafeFile file(link);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write("overwritten"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.Error(), "Permission denied");
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(SafeFileTest, TwoNamesOfOneFileHaveOneIdentity) {
  const std::string path = File("base.json");
  std::ofstream(path) << "{}";
  ASSERT_EQ(symlink(path.c_str(), File("link.json").c_str()), 0);
  const std::string identity = plat::FileIdentity(path);
  EXPECT_NE(identity, "");
  EXPECT_EQ(plat::FileIdentity(File("link.json")), identity);
  EXPECT_EQ(plat::FileIdentity(dir_.string() + "/./base.json"), identity);
  // New names: the same name in the same folder, however it is spelt, and no other.
  EXPECT_EQ(plat::FileIdentity(File("new.csv")), plat::FileIdentity(dir_.string() + "//new.csv"));
  EXPECT_NE(plat::FileIdentity(File("new.csv")), plat::FileIdentity(File("new.md")));
  EXPECT_NE(plat::FileIdentity(File("new.csv")), identity);
}

// What a name leads to decides how it is written, not how it is spelt: a regular file reached
// through /proc or /dev is replaced whole like any other. These names used to be written into
// without truncation, leaving the end of the longer old file after the new content.
TEST_F(SafeFileTest, ARegularFileIsReplacedWholeHoweverItIsNamed) {
  const std::string path = File("r.json");
  // Each name given the descriptor the file is open on, as `exec 3<>r.json` opens it.
  const std::function<std::string(const std::string&)> names[] = {
      [&](const std::string&) { return "/proc/self/root" + path; },
      [&](const std::string&) { return "/dev/.." + path; },
      [&](const std::string& fd) { return "/proc/self/fd/" + fd; },
      [&](const std::string& fd) { return "/dev/fd/" + fd; },
  };
  for (const auto& named : names) {
    std::ofstream(path, std::ios::trunc) << std::string(20'000, 'x');
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_NE(descriptor, -1);
    const std::string name = named(std::to_string(descriptor));
    SCOPED_TRACE(name);
    EXPECT_EQ(plat::CheckFileDestination(name), "");
    EXPECT_TRUE(Replace(name, "{\"new\": 1}\n"));
    close(descriptor);
    EXPECT_EQ(Read(path), "{\"new\": 1}\n");
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1u);
  }

  // New names whose folder exists are created, not refused.
  for (const std::string& name : {"/proc/self/root" + File("new.json"), "/dev/.." + File("n.md")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(plat::CheckFileDestination(name), "");
    ASSERT_TRUE(Replace(name, "created"));
    EXPECT_EQ(Read(name), "created");
  }
  EXPECT_EQ(Entries(), 3u);
}

// A descriptor's file that no name leads to any more cannot be replaced: it is written where it
// is, emptied first. Devices and pipes behind the system's links are written into as before.
TEST_F(SafeFileTest, WhatOnlyADescriptorLeadsToIsWrittenIntoWhole) {
  const std::string path = File("deleted.json");
  const int deleted = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_NE(deleted, -1);
  ASSERT_EQ(write(deleted, std::string(20'000, 'x').data(), 20'000), 20'000);
  ASSERT_EQ(unlink(path.c_str()), 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_NE(devNull, -1);

  const struct {
    std::string name;
    int readBack;  // where what was written is read from
  } cases[] = {
      {"/proc/self/fd/" + std::to_string(deleted), deleted},
      {"/dev/fd/" + std::to_string(ends[1]), ends[0]},
      {"/proc/self/fd/" + std::to_string(devNull), -1},
      {"/dev/null", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::CheckFileDestination(c.name), "");
    ASSERT_TRUE(Replace(c.name, "{\"new\": 1}\n"));
    if (c.readBack != -1) {
      char buffer[64] = {};
      // The file from its start; the pipe as its reader gets it.
      const bool seekable = lseek(c.readBack, 0, SEEK_CUR) != -1;
      const ssize_t got = seekable ? pread(c.readBack, buffer, sizeof buffer, 0)
                                   : read(c.readBack, buffer, sizeof buffer);
      EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "{\"new\": 1}\n");
    }
  }
  struct stat status {};
  ASSERT_EQ(fstat(deleted, &status), 0);
  EXPECT_EQ(status.st_size, 11);
  EXPECT_EQ(Entries(), 0u);
  for (const int descriptor : {deleted, ends[0], ends[1], devNull}) {
    close(descriptor);
  }
}

// A signal that ends the program while a temporary file exists removes it first.
TEST_F(SafeFileTest, ASignalEndingTheProgramRemovesAGuardedTemporaryFile) {
  struct Case {
    int signal;
    bool interruptHandler;  // the run's handler: the second request ends the program
  };
  for (const Case c : {Case{SIGQUIT, false}, Case{SIGHUP, false}, Case{SIGTERM, false},
                       Case{SIGQUIT, true}, Case{SIGINT, true}}) {
    SCOPED_TRACE(testing::Message() << c.signal << (c.interruptHandler ? " with handler" : ""));
    const std::string path = File("r.json.tmp");
    std::ofstream(path) << "half";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (c.interruptHandler) {
        plat::InstallInterruptHandler();
      }
      plat::GuardTemporaryFile(path);
      raise(c.signal);
      raise(c.signal);
      std::_Exit(3);  // the signal did not end the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_FALSE(fs::exists(path));
  }
}

}  // namespace
