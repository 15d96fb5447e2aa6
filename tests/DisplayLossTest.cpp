// The window program as a real process: on a real X server (Xvfb) that goes away under it,
// and with no usable display at all. Either way it must end with a reason and status 1, never
// with a crash and a core dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// This process's environment without any display or platform choice, plus `extra`. The test
// runner may have chosen the offscreen platform for the other tests.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
        extra.count(name) == 0) {
      env.push_back(text);
    }
  }
  for (const auto& [name, value] : extra) {
    env.push_back(name + "=" + value);
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

using test_support::ReadWholeFile;

// A child process whose standard error goes to a file; killed if the test leaves it running.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
        std::optional<int> keepFd = std::nullopt) {
    char pattern[] = "/tmp/tandrel-display-test-XXXXXX";
    const int errFd = ::mkstemp(pattern);
    errFile_ = pattern;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (keepFd) {
      posix_spawn_file_actions_adddup2(&actions, *keepFd, 3);  // dup2 clears close-on-exec
    }
    std::vector<std::string> envTexts = ChildEnvironment(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envs = Pointers(envTexts);
    if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envs.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(errFd);
  }

  ~Child() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove(errFile_, ignored);
  }

  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }

  // The wait status, or nothing when the process is still running after `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else if (std::chrono::steady_clock::now() > deadline) {
        break;
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    return status_;
  }

  std::string Stderr() const { return ReadWholeFile(errFile_); }

  // Threads of the running process: the workers of a test add to them.
  std::size_t ThreadCount() const {
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid_) + "/task", error), end;
         !error && it != end; it.increment(error)) {
      ++count;
    }
    return count;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  fs::path errFile_;
};

// An X server of our own on a display number it chooses itself (-displayfd), so tests never
// meet another server running on this machine.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    server_.emplace(std::vector<std::string>{"/usr/bin/env", "Xvfb", "-displayfd", "3", "-nolisten",
                                             "tcp", "-screen", "0", "1024x768x24"},
                    std::map<std::string, std::string>{}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) {
      display_ = ":" + number;
    }
  }

  const std::string& Display() const { return display_; }
  void Kill() { ::kill(server_->Pid(), SIGTERM); }

 private:
  std::optional<Child> server_;
  std::string display_;
};

// xdotool's output, or an empty text when it failed.
std::string XDoTool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " timeout 20 xdotool " + arguments;
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      output += buffer;
    }
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
    output.pop_back();
  }
  return output;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines;
}

#define EXPECT_EXITED_WITH_ONE(status, child)                                           \
  do {                                                                                  \
    ASSERT_TRUE(status.has_value()) << "still running";                                 \
    EXPECT_TRUE(WIFEXITED(*status))                                                     \
        << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0) << ": " \
        << child.Stderr();                                                              \
    if (WIFEXITED(*status)) {                                                           \
      EXPECT_EQ(WEXITSTATUS(*status), 1) << child.Stderr();                             \
    }                                                                                   \
  } while (false)

TEST(DisplayLossTest, LosingTheDisplayEndsWithStatusOneAndTheReason) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool (Debian packages xvfb, xdotool)";
  }
  enum class TLoss { serverKilled, windowKilled };
  struct Case {
    const char* what;
    bool midTest;
    TLoss loss;
  };
  const Case cases[] = {
      {"X server killed while idle", false, TLoss::serverKilled},
      {"window killed by the X server while idle", false, TLoss::windowKilled},
      {"X server killed while the workers run", true, TLoss::serverKilled},
      {"window killed by the X server while the workers run", true, TLoss::windowKilled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    Child window({WINDOW_PATH}, {{"DISPLAY", server.Display()}});
    const std::string id =
        XDoTool(server.Display(), "search --sync --name 'Tandrel Thread Benchmark'");
    ASSERT_FALSE(id.empty()) << "the window did not appear: " << window.Stderr();
    if (c.midTest) {
      const std::size_t idle = window.ThreadCount();
      XDoTool(server.Display(), "key --window " + id + " Return");  // the default button
      for (int i = 0; i < 100 && window.ThreadCount() < idle + 2; ++i) {
        std::this_thread::sleep_for(20ms);
      }
      ASSERT_GE(window.ThreadCount(), idle + 2) << "the test's two workers did not start";
    }
    if (c.loss == TLoss::serverKilled) {
      server.Kill();
    } else {
      XDoTool(server.Display(), "windowkill " + id);
    }
    const std::optional<int> status = window.Wait(20s);
    EXPECT_EXITED_WITH_ONE(status, window);
    EXPECT_NE(window.Stderr().find("X11 connection broke"), std::string::npos) << window.Stderr();
  }
}

// A display number with no server behind it: no socket of that number exists.
std::string DisplayWithoutServer() {
  for (int number = 87; number < 200; ++number) {
    const std::string digits = std::to_string(number);
    if (!fs::exists(fs::path("/tmp/.X11-unix") / ("X" + digits))) {
      return std::string(":").append(digits);
    }
  }
  return ":199";
}

TEST(NoUsableDisplayTest, OneLineSaysWhyAndTheStatusIsOne) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* reason;
  };
  const Case cases[] = {
      {"no display named", {}, "no display found"},
      {"a display with no server", {{"DISPLAY", DisplayWithoutServer()}}, "could not connect"},
      {"an unknown window platform", {{"QT_QPA_PLATFORM", "bogus"}}, "\"bogus\""},
  };
  // The launcher's probe shares the window's start-up and must answer alike.
  for (const char* program : {WINDOW_PATH, PROBE_PATH}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.what);
      Child child({program}, c.env);
      const std::optional<int> status = child.Wait(20s);
      EXPECT_EXITED_WITH_ONE(status, child);
      const std::string err = child.Stderr();
      EXPECT_EQ(Lines(err), 1) << err;
      EXPECT_EQ(err.rfind("tandrel-threads: ", 0), 0u) << err;
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
  }
}

TEST(NoUsableDisplayTest, TheProbeSucceedsWhereAWindowCanOpen) {
  if (!OnPath("Xvfb")) {
    GTEST_SKIP() << "needs Xvfb (Debian package xvfb)";
  }
  XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  Child probe({PROBE_PATH}, {{"DISPLAY", server.Display()}});
  const std::optional<int> status = probe.Wait(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << probe.Stderr();
}

}  // namespace
