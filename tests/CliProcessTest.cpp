// The console runner run as users and scripts run it: a child process, its exit status, its
// standard output and error, a real signal, a real JSON file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A running tandrel-bench-cli with pipes on its standard output and error.
class Child {
 public:
  explicit Child(std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    arguments.insert(arguments.begin(), CLI_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << CLI_PATH;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  // Reads standard output until it holds `text`, or the limit passes. True when it does.
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (stdout_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !ReadSome(out_, stdout_, static_cast<int>(left.count()))) {
        return false;
      }
    }
    return true;
  }

  void Signal(int signal) { kill(pid_, signal); }

  // Reads both outputs to their end and waits for the exit; the exit status, or -1 when the
  // program did not exit normally.
  int Wait() {
    while (ReadSome(out_, stdout_, -1)) {
    }
    while (ReadSome(err_, stderr_, -1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Out() const { return stdout_; }
  const std::string& Err() const { return stderr_; }

 private:
  static bool ReadSome(int fd, std::string& into, int timeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string stdout_;
  std::string stderr_;
};

TEST(CliProcessTest, BadValuesAreRefusedWithTheWindowsMessagesAndStatusTwo) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-i", "abc"}, "tandrel-bench-cli: 'abc' is not a valid integer value.\n"},
      {{"--iterations=0"}, "tandrel-bench-cli: The number of iterations must be at least 1.\n"},
      {{"--fib-n", "100001"},
       "tandrel-bench-cli: The Fibonacci argument n must be at most 100000.\n"},
      {{"--workloads="}, "tandrel-bench-cli: You need to select at least one thread.\n"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err(), message);
    EXPECT_EQ(child.Out(), "");  // no report, no test
  }
  Child unknown({"--frobnicate"});
  EXPECT_EQ(unknown.Wait(), 2);
  EXPECT_NE(unknown.Err().find("--frobnicate"), std::string::npos);
  EXPECT_NE(unknown.Err().find("--help"), std::string::npos);
}

TEST(CliProcessTest, AnInterruptStopsTheWorkersAndExitsWith130WithinHalfASecond) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Child child({"--iterations=3"});  // the program's own workload: minutes of work
    ASSERT_TRUE(child.WaitForOutput("====  =====  =======\n", std::chrono::seconds(30)));

    const auto sent = Clock::now();
    child.Signal(signal);
    const int status = child.Wait();
    const auto took = Clock::now() - sent;
    EXPECT_EQ(status, 130);
    EXPECT_LT(took, std::chrono::milliseconds(500));

    const std::string tail = child.Out().substr(child.Out().find("====  =====  =======\n"));
    EXPECT_EQ(tail, "====  =====  =======\nTest interrupted.\n**** Test Ends ****\n\n");
  }
}

TEST(CliProcessTest, TheJsonFileValidatesAgainstTheSchemaAndRoundTrips) {
  char directory[] = "/tmp/tandrel-cli-test-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/report.json";

  Child child({"--workloads=fib", "-n", "22", "-i3", "--quiet", "--json", path});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(child.Out(), "");  // --quiet

  const std::string check =
      std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + REPORT_SCHEMA + " " + path;
  EXPECT_EQ(std::system(check.c_str()), 0) << check;

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json document = nlohmann::json::parse(text.str());
  EXPECT_EQ(nlohmann::json::parse(document.dump()), document);
  EXPECT_EQ(document["iterations"].size(), 3u);
  EXPECT_EQ(document["options"]["fib_n"], 22);
  EXPECT_EQ(document["summary"]["fib"]["seconds"]["count"], 3);
  std::remove(path.c_str());
  rmdir(directory);
}

}  // namespace
