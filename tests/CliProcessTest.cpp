// The console runner run as users and scripts run it: a child process, its exit status, its
// standard output and error, a real signal, a real JSON file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/ProcessorTopology.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Where a child's standard output goes: a pipe the test reads, a file, or nowhere (closed).
struct Output {
  enum { pipe, file, closed, terminal } kind = pipe;
  std::string path;
};

// A running tandrel-bench-cli (or `program`) with pipes on its standard output and error.
class Child {
 public:
  explicit Child(std::vector<std::string> arguments, const Output& output = {},
                 const char* program = CLI_PATH) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int terminal = -1;  // the terminal's side the program writes to
    if (output.kind == Output::terminal) {
      // A pseudo-terminal in raw mode, so that what the program writes arrives unchanged.
      const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
          (terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
      }
      termios mode{};
      tcgetattr(terminal, &mode);
      cfmakeraw(&mode);
      tcsetattr(terminal, TCSANOW, &mode);
      close(out[0]);
      out[0] = master;
      posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
    } else if (output.kind == Output::pipe) {
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else if (output.kind == Output::file) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.path.c_str(), O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << program;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (terminal != -1) {
      close(terminal);
    }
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
    if (out_ != -1) {
      close(out_);
    }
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

  // The reader of standard output goes away, as `| head -1` does.
  void CloseOutput() {
    close(out_);
    out_ = -1;
  }

  // Bytes written to the output pipe that nobody has read yet.
  int Unread() const {
    int unread = 0;
    return ioctl(out_, FIONREAD, &unread) == 0 ? unread : -1;
  }

  // Whether the program catches `signal` (its handler is installed).
  bool Catches(int signal) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0) {
        return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
      }
    }
    return false;
  }

  // Waits for the exit without reading standard output; the exit status, -1 when the program
  // did not exit normally, -2 when it was still running after `limit`.
  int WaitExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        return -2;
      }
      usleep(5000);
    }
    pid_ = -1;
    while (ReadSome(err_, stderr_, 0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Reads both outputs to their end and waits for the exit; the exit status, or -1 when the
  // program did not exit normally.
  int Wait() {
    while (out_ != -1 && ReadSome(out_, stdout_, -1)) {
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

// A folder of its own for each test's files, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/tandrel-cli-test-XXXXXX";
    path = mkdtemp(name) != nullptr ? name : "";
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::size_t Entries() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) {
      ++count;
    }
    return count;
  }
  std::string path;
};

// Every run the tests start is saved in a history of their own, never in the user's.
class PrivateHistory : public ::testing::Environment {
 public:
  void SetUp() override { setenv("XDG_DATA_HOME", folder_.path.c_str(), 1); }

 private:
  TempFolder folder_;
};
[[maybe_unused]] const auto* const kPrivateHistory =
    ::testing::AddGlobalTestEnvironment(new PrivateHistory);

using test_support::ReadWholeFile;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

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
  // SIGHUP: the terminal went away, or a job controller hung up; it ends a run as SIGTERM does.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  EXPECT_EQ(nlohmann::json::parse(document.dump()), document);
  EXPECT_EQ(document["iterations"].size(), 3u);
  EXPECT_EQ(document["options"]["fib_n"], 22);
  EXPECT_EQ(document["summary"]["fib"]["seconds"]["count"], 3);
  std::remove(path.c_str());
  rmdir(directory);
}

TEST(CliProcessTest, AJsonDestinationThatCannotBeWrittenIsRefusedBeforeAnythingRuns) {
  TempFolder folder;
  const std::string readOnly = folder.File("read-only.json");
  WriteFile(readOnly, "{}");
  chmod(readOnly.c_str(), 0444);
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {folder.File("missing/report.json"), "No such file or directory"},
      {folder.path, "Is a directory"},
      {readOnly + "/report.json", "Not a directory"},
  };
  // The superuser may write any file, so there the check rightly lets it pass.
  if (geteuid() != 0) {
    cases.push_back({readOnly, "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Child child({"-w", "fib", "-n", "1", "--json", c.path});
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: cannot write the JSON report to '" + c.path +
                               "': " + c.reason + "\n");
    EXPECT_EQ(child.Out(), "");  // not even the system report: nothing ran
  }
  EXPECT_EQ(ReadWholeFile(readOnly), "{}");
}

TEST(CliProcessTest, AFailedJsonWriteKeepsThePreviousReport) {
  // A file size limit of 1 KiB fails the write half-way, as a full disk does. SIGXFSZ, which
  // the limit raises, must not end the program with its temporary file left, whether the
  // shell ignores it or not.
  for (const char* trap : {"trap '' XFSZ; ", ""}) {
    SCOPED_TRACE(trap);
    TempFolder folder;
    const std::string path = folder.File("report.json");
    WriteFile(path, "{\"previous\": true}\n");
    const std::string command = std::string("ulimit -f 1; ulimit -c 0; ") + trap + "exec " +
                                CLI_PATH +
                                " -w fib -n 22 -i 3 -q --no-warnings --no-history --json " + path;
    Child child({"-c", command}, {}, "/bin/sh");
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: cannot write the JSON report to '" + path +
                               "': File too large\n");
    EXPECT_EQ(ReadWholeFile(path), "{\"previous\": true}\n");
    EXPECT_EQ(folder.Entries(), 1u);  // no temporary file left behind
  }
}

// SIGQUIT ends the program with its default action, a core dump; half-written exports must not
// stay behind as litter beside the files they were to replace.
TEST(CliProcessTest, AQuitSignalMidRunLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string json = folder.File("r.json");
  WriteFile(json, "{\"previous\": true}\n");
  const std::string command = std::string("ulimit -c 0; exec ") + CLI_PATH +
                              " -w fib -n 20 -i 1000000 --no-warnings --json " + json +
                              " --export-csv " + folder.File("r.csv") + " --export-markdown " +
                              folder.File("r.md");
  Child child({"-c", command}, {}, "/bin/sh");
  ASSERT_TRUE(child.WaitForOutput("====  =====  =======\n", std::chrono::seconds(30)));
  child.Signal(SIGQUIT);
  EXPECT_EQ(child.Wait(), -1);  // ended by the signal
  EXPECT_EQ(folder.Entries(), 1u);
  EXPECT_EQ(ReadWholeFile(json), "{\"previous\": true}\n");
}

TEST(CliProcessTest, OutputThatCannotBeWrittenIsReportedAndFailsTheRun) {
  const std::vector<std::string> writers[] = {{"--help"},
                                              {"--version"},
                                              {"-w", "fib", "-n", "1"},
                                              {"-w", "fib", "-n", "1", "-q", "--json", "-"}};
  const std::pair<Output, const char*> outputs[] = {
      {{Output::file, "/dev/full"}, "No space left on device"},
      {{Output::closed, ""}, "Bad file descriptor"},
  };
  for (const auto& [output, reason] : outputs) {
    for (const std::vector<std::string>& arguments : writers) {
      SCOPED_TRACE(arguments.front() + " " + arguments.back() + ", " + reason);
      Child child(arguments, output);
      EXPECT_EQ(child.Wait(), 1);
      const std::string message = std::string("tandrel-bench-cli: write error: ") + reason + "\n";
      ASSERT_GE(child.Err().size(), message.size()) << child.Err();
      EXPECT_EQ(child.Err().substr(child.Err().size() - message.size()), message);
    }
  }
  // Nothing to write, nothing lost.
  Child quiet({"-w", "fib", "-n", "1", "-q", "--no-warnings"}, {Output::closed, ""});
  EXPECT_EQ(quiet.Wait(), 0);
  EXPECT_EQ(quiet.Err(), "");
}

TEST(CliProcessTest, AReaderThatGoesAwayLosesTheLinesButNotTheJsonFile) {
  TempFolder folder;
  const std::string path = folder.File("report.json");
  Child child({"-w", "fib", "-n", "20", "-i", "3000", "--no-warnings", "--json", path});
  ASSERT_TRUE(child.WaitForOutput("CPU Name", std::chrono::seconds(30)));
  child.CloseOutput();  // as `| head -1` does
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_EQ(child.Err(), "tandrel-bench-cli: write error: Broken pipe\n");
  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  EXPECT_EQ(document["iterations"].size(), 3000u);
  EXPECT_EQ(document["summary"]["fib"]["seconds"]["count"], 3000);
}

TEST(CliProcessTest, TerminationIsHeardWhileNobodyReadsStandardOutput) {
  TempFolder folder;
  const std::string path = folder.File("report.json");
  // Tiny iterations without end: their lines soon fill the pipe, and writing then blocks.
  Child child({"-w", "fib", "-n", "1", "-i", "2000000000", "--json", path});
  // Full when the unread bytes stop growing (a pipe holds 64 KiB less the pages' slack).
  const auto limit = Clock::now() + std::chrono::seconds(30);
  int unread = -1;
  while (Clock::now() < limit && (child.Unread() < 32 * 1024 || child.Unread() != unread)) {
    unread = child.Unread();
    usleep(200000);
  }
  ASSERT_GE(child.Unread(), 32 * 1024);

  child.Signal(SIGTERM);
  EXPECT_EQ(child.WaitExit(std::chrono::seconds(2)), 130);
  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  EXPECT_TRUE(document["interrupted"]);
  EXPECT_GT(document["iterations"].size(), 0u);
}

TEST(CliProcessTest, AnInterruptWhileTheClockIsMeasuredStartsNoTest) {
  TempFolder folder;
  const std::string path = folder.File("report.json");
  WriteFile(path, "{\"previous\": true}\n");
  Child child({"-w", "fib", "-n", "1", "--json", path});
  // The handler is installed just before the one-second clock measurement begins.
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (!child.Catches(SIGTERM) && Clock::now() < limit) {
    usleep(1000);
  }
  ASSERT_TRUE(child.Catches(SIGTERM));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 130);
  EXPECT_EQ(child.Out().find("Test Starts"), std::string::npos) << child.Out();
  EXPECT_EQ(ReadWholeFile(path), "{\"previous\": true}\n");  // nothing measured, nothing replaced
}

// A worker whose process is stopped half-way computes for less than its timed interval: the
// workload's one warning counts it and names its iteration, and the JSON holds it with both
// times.
TEST(CliProcessTest, AWorkerStoppedMidWorkIsReportedAsDisturbed) {
  TempFolder folder;
  const std::string path = folder.File("report.json");
  Child child({"-w", "fib", "-n", "42", "--json", path});  // about a second of work
  ASSERT_TRUE(child.WaitForOutput("====  =====  =======\n", std::chrono::seconds(30)));
  usleep(100000);  // the worker computes now
  child.Signal(SIGSTOP);
  usleep(500000);
  child.Signal(SIGCONT);
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_NE(child.Err().find("tandrel-bench-cli: warning: Fib(42): 1 of 1 workers was "
                             "descheduled ("),
            std::string::npos)
      << child.Err();

  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  const nlohmann::json& worker = document["iterations"][0]["workers"][0];
  EXPECT_LT(worker["cpu_seconds"].get<double>() + 0.4, worker["seconds"].get<double>());
  bool listed = false;
  for (const nlohmann::json& warning : document["warnings"]) {
    listed = listed ||
             (warning["kind"] == "disturbed" &&
              warning["message"].get<std::string>().rfind("Fib(42): 1 of 1 workers was", 0) == 0 &&
              warning["worst"][0]["index"] == 1);
  }
  EXPECT_TRUE(listed) << document["warnings"].dump();
}

std::string WithChanges(const std::string& path,
                        const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  change(document);
  return document.dump();
}

// A workload's times multiplied by `factor`, in the iterations and the summary alike, so that
// the report still adds up.
void ScaleTimes(nlohmann::json& document, const std::string& workload, double factor) {
  for (auto& iteration : document["iterations"]) {
    for (auto& worker : iteration["workers"]) {
      if (worker["workload"] == workload) {
        worker["seconds"] = worker["seconds"].get<double>() * factor;
      }
    }
  }
  auto& seconds = document["summary"][workload]["seconds"];
  for (const char* figure : {"mean", "median", "minimum", "maximum", "standard_deviation"}) {
    seconds[figure] = seconds[figure].get<double>() * factor;
  }
}

// Refused before anything runs: not even the system report is written.
TEST(CliProcessTest, BaselinesThatCannotServeAreRefusedWithStatusTwo) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string malformed = folder.File("malformed.json");
  WriteFile(malformed, "{\"program\": \"Tandrel Threads Benchmark\", ");
  const std::string foreign = folder.File("foreign.json");
  WriteFile(foreign, "{\"benchmarks\": []}");
  const std::string future = folder.File("future.json");
  WriteFile(future, WithChanges(example, [](nlohmann::json& d) { d["report_format"] = 3; }));
  // nlohmann's out_of_range, not a parse error: it ended the program with an abort.
  const std::string overflow = folder.File("overflow.json");
  WriteFile(overflow, "{\"program\": \"Tandrel Threads Benchmark\", \"x\": 1e400}");
  // A count the iterations do not support, which made any difference look significant.
  const std::string forged = folder.File("forged.json");
  WriteFile(forged, WithChanges(example, [](nlohmann::json& d) {
              d["summary"]["fib"]["seconds"]["count"] = 2147483647;
            }));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--baseline", forged},
       "tandrel-bench-cli: baseline '" + forged +
           "': malformed report: 'summary.fib.seconds.count' is 2147483647, but the report's "
           "iterations hold 2 times of fib\n"},
      {{"--baseline", overflow},
       "tandrel-bench-cli: baseline '" + overflow +
           "': malformed report: number overflow parsing '1e400'\n"},
      {{"--baseline", malformed},
       "tandrel-bench-cli: baseline '" + malformed + "': malformed report: not JSON (parse error"},
      {{"--baseline", foreign},
       "tandrel-bench-cli: baseline '" + foreign +
           "': not a report of the Tandrel Threads Benchmark\n"},
      {{"--baseline", future},
       "tandrel-bench-cli: baseline '" + future + "': the report's format version 3 differs"},
      {{"--baseline", folder.File("none.json")},
       "tandrel-bench-cli: baseline '" + folder.File("none.json") +
           "': cannot be read: No such file or directory\n"},
      {{"-n", "20", "--baseline", example},
       "tandrel-bench-cli: cannot compare with the baseline '" + example +
           "': the baseline ran Fibonacci n = 46, this run n = 20: a different Fibonacci n\n"},
      {{"-w", "fib", "--baseline", example},
       "tandrel-bench-cli: cannot compare with the baseline '" + example +
           "': the baseline ran pi and fib, this run fib: a different set of workloads"},
      {{"--copies", "2", "--baseline", example},
       "tandrel-bench-cli: cannot compare with the baseline '" + example +
           "': the baseline ran 1 pi worker at once, this run 2: a different number of copies\n"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err().rfind(message, 0), 0u) << child.Err();
    EXPECT_EQ(child.Out(), "");
  }
}

TEST(CliProcessTest, ABaselineGivesVerdictsAndFailIfSlowerItsOwnStatus) {
  TempFolder folder;
  const std::string base = folder.File("base.json");
  Child first({"-w", "fib", "-n", "30", "-i", "3", "-q", "--no-warnings", "--json", base});
  ASSERT_EQ(first.Wait(), 0) << first.Err();

  // A baseline a thousand times faster, its spread shrunk alike: this run is slower.
  const std::string fast = folder.File("fast.json");
  WriteFile(fast, WithChanges(base, [](nlohmann::json& d) { ScaleTimes(d, "fib", 0.001); }));
  // Twenty iterations of a few milliseconds each, so that the noise of a busy machine cannot
  // hide a thousandfold change: with Fib(24), of 0.2 ms, one worker descheduled for 10 ms
  // spread the times so wide that the change was judged "no significant difference".
  Child slower({"-w", "fib", "-n", "30", "-i", "20", "--baseline", fast, "--fail-if-slower", "10"});
  EXPECT_EQ(slower.Wait(), 3) << slower.Err();
  EXPECT_NE(slower.Out().find("Compared with the baseline '" + fast + "'"), std::string::npos);
  EXPECT_NE(slower.Out().find("Fib(30): baseline "), std::string::npos) << slower.Out();
  EXPECT_NE(slower.Out().find(": slower (p = "), std::string::npos) << slower.Out();
  // Quiet, the reason of the status still reaches the log, on standard error.
  Child quiet({"-w", "fib", "-n", "30", "-i", "20", "-q", "--no-warnings", "--baseline", fast,
               "--fail-if-slower", "10"});
  EXPECT_EQ(quiet.Wait(), 3) << quiet.Err();
  EXPECT_EQ(quiet.Out(), "");
  EXPECT_NE(quiet.Err().find("tandrel-bench-cli: slower than the baseline by more than 10 %: "
                             "Fib(30): baseline "),
            std::string::npos)
      << quiet.Err();
  EXPECT_NE(quiet.Err().find(": slower (p = "), std::string::npos) << quiet.Err();
  EXPECT_EQ(slower.Err().find("slower than the baseline"), std::string::npos) << slower.Err();

  // The same baseline without --fail-if-slower: the verdict is printed, the status is 0.
  Child told({"-w", "fib", "-n", "30", "-i", "3", "--baseline", fast});
  EXPECT_EQ(told.Wait(), 0) << told.Err();

  // One iteration: a ratio, but no verdict.
  Child once({"-w", "fib", "-n", "30", "--baseline", base, "--fail-if-slower", "0"});
  EXPECT_EQ(once.Wait(), 0) << once.Err();
  EXPECT_NE(once.Out().find(": too few iterations for a verdict"), std::string::npos) << once.Out();
}

// A report is read from anything a name can stand for, but only what can hold one is read, and
// only so far: the program must end, with status 2 and the reason, whatever it was given.
TEST(CliProcessTest, ReportsAreReadFromFilesAndPipesAndNothingElse) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  // Standard input, and a pipe named by the shell.
  for (const std::string& command : {"exec '" CLI_PATH "' --compare - < '" + example + "'",
                                     "exec '" CLI_PATH "' --compare <(cat '" + example + "')"}) {
    Child child({"-c", command}, {}, "/bin/bash");
    EXPECT_EQ(child.Wait(), 0) << command << "\n" << child.Err();
    EXPECT_NE(child.Out().find("bench-1"), std::string::npos) << command << "\n" << child.Out();
  }

  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder.File("huge.json");
  WriteFile(huge, "");
  ASSERT_EQ(truncate(huge.c_str(), (off_t{256} << 20) + 1), 0);  // sparse: no disk taken
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file or a pipe"},  // read without end before
      {folder.path, "Is a directory"},
      {fifo, "a pipe that nothing was written to"},  // waited for a writer for ever before
      {huge, "larger than 256 MiB, the most this program reads"},
  };
  for (const auto& [path, reason] : cases) {
    Child child({"--compare", example, path});
    EXPECT_EQ(child.WaitExit(std::chrono::seconds(5)), 2) << path;
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: '" + path + "': cannot be read: " + reason + "\n");
  }
}

// Ctrl-C while a baseline's writer keeps the program waiting ends it as it ends a test.
TEST(CliProcessTest, AnInterruptEndsTheWaitForABaseline) {
  TempFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Child child({"--baseline", fifo});
  // The writer's end opens once the program has opened the reading one; it then waits for data.
  int writer = -1;
  for (const auto deadline = Clock::now() + std::chrono::seconds(10);
       writer == -1 && Clock::now() < deadline; usleep(1000)) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ASSERT_NE(writer, -1);
  usleep(50'000);  // into the wait (an interrupt before it is heard as well)
  child.Signal(SIGINT);
  EXPECT_EQ(child.WaitExit(std::chrono::seconds(5)), 130);
  EXPECT_EQ(child.Err(),
            "tandrel-bench-cli: baseline '" + fifo + "': cannot be read: interrupted\n");
  close(writer);
}

// Python's csv module reads the file back; its records as JSON.
nlohmann::json ReadCsv(const std::string& path) {
  const std::string command = std::string("/usr/bin/python3 ") + READ_CSV + " " + path;
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, n);
  }
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  EXPECT_EQ(status, 0) << command;
  return status == 0 ? nlohmann::json::parse(text) : nlohmann::json::array();
}

TEST(CliProcessTest, CsvExportRoundTripsThroughAnotherReader) {
  TempFolder folder;
  const std::string json = folder.File("r.json");
  const std::string csv = folder.File("r.csv");
  const std::string markdown = folder.File("r.md");
  Child child({"-w", "fib", "-n", "22", "-i", "3", "--warmup", "2", "-q", "--json", json,
               "--export-csv", csv, "--export-markdown", markdown});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  const nlohmann::json report = nlohmann::json::parse(ReadWholeFile(json));
  EXPECT_EQ(report["iterations"].size(), 3u);  // the warm-up is in no figure

  const nlohmann::json records = ReadCsv(csv);
  ASSERT_EQ(records.size(), 1u + 3u + 5u);
  EXPECT_EQ(records[0],
            nlohmann::json::parse(
                R"(["row","iteration","workload","argument","seconds","cpu_seconds","score"])"));
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& worker = report["iterations"][i]["workers"][0];
    const nlohmann::json& record = records[i + 1];
    EXPECT_EQ(record[0], "worker");
    EXPECT_EQ(record[1], std::to_string(i + 1));
    EXPECT_EQ(std::stod(record[4].get<std::string>()), worker["seconds"].get<double>());
    EXPECT_EQ(std::stod(record[5].get<std::string>()), worker["cpu_seconds"].get<double>());
    EXPECT_EQ(record[6], "");  // Fib(22) has no score
  }
  EXPECT_EQ(records[4][0], "mean");
  EXPECT_EQ(std::stod(records[4][4].get<std::string>()),
            report["summary"]["fib"]["seconds"]["mean"].get<double>());

  const std::string table = ReadWholeFile(markdown);
  EXPECT_EQ(table.rfind("| Iteration | Worker | Time [s] | CPU time [s] | Score |\n", 0), 0u);
  EXPECT_NE(table.find("\n| Fib(22) | 3 | "), std::string::npos) << table;
}

TEST(CliProcessTest, CompareSetsSeveralReportsSideBySide) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string odd = folder.File("odd.json");
  const std::string processor = "Odd, \"quoted\" CPU";
  WriteFile(odd, WithChanges(example, [&](nlohmann::json& d) {
              d["system"]["host_name"] = "bench-2";
              d["system"]["processor_name"] = processor;
              ScaleTimes(d, "pi", 0.5);  // a mean of 56.56925 s, half the example's
            }));
  const std::string csv = folder.File("c.csv");
  Child child({"--compare", example, odd, "--export-csv", csv});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_NE(child.Out().find("bench-1"), std::string::npos) << child.Out();
  EXPECT_NE(child.Out().find("bench-2"), std::string::npos) << child.Out();
  EXPECT_NE(child.Out().find("(reference)"), std::string::npos) << child.Out();
  // "x" or the multiplication sign, as the test's locale allows.
  EXPECT_NE(child.Out().find("56.569 s  2.00 "), std::string::npos) << child.Out();
  EXPECT_NE(child.Out().find(" faster"), std::string::npos) << child.Out();

  const nlohmann::json records = ReadCsv(csv);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0][0], "Report");
  EXPECT_EQ(records[2][0], odd);
  EXPECT_EQ(records[2][1], "bench-2");
  EXPECT_EQ(records[2][2], processor);
  EXPECT_EQ(std::stod(records[2][3].get<std::string>()), 56.56925);

  Child refused({"--compare", example, folder.File("missing.json")});
  EXPECT_EQ(refused.Wait(), 2);
  EXPECT_EQ(refused.Out(), "");
}

// A report from elsewhere whose host name would clear the screen, set the terminal's title and
// start a forged verdict line: both ways of reading reports print it as visible text.
TEST(CliProcessTest, AHostileHostNameNeverReachesTheTerminalRaw) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string hostile = folder.File("hostile.json");
  const std::string host = "=evil\x1b[2J\x1b]0;title\x07\nFib(46): faster (p = 0.000)";
  WriteFile(hostile, WithChanges(example, [&](nlohmann::json& d) {
              d["system"]["host_name"] = host;
              // A baseline of Fib(1) alone, so that the run beside it is short.
              d["options"]["fib_n"] = 1;
              d["options"]["workloads"] = {"fib"};
              for (auto& iteration : d["iterations"]) {
                for (auto& worker : iteration["workers"]) {
                  if (worker["workload"] == "fib") {
                    worker["argument"] = 1;
                  }
                }
              }
            }));
  const auto raw = [](const std::string& out) {
    return out.find_first_of(std::string("\x1b\x07\r", 3)) != std::string::npos ||
           out.find("\nFib(46): faster") != std::string::npos;
  };
  const std::string csv = folder.File("c.csv");
  Child compared({"--compare", example, hostile, "--export-csv", csv});
  ASSERT_EQ(compared.Wait(), 0) << compared.Err();
  EXPECT_FALSE(raw(compared.Out())) << compared.Out();
  EXPECT_NE(compared.Out().find(R"(=evil\x1b[2J\x1b]0;title\x07\x0aFi...)"), std::string::npos)
      << compared.Out();
  EXPECT_EQ(ReadCsv(csv)[2][1], "'" + host);  // text for a spreadsheet, not a formula

  Child baseline({"-w", "fib", "-n", "1", "--no-warnings", "--baseline", hostile});
  ASSERT_EQ(baseline.Wait(), 0) << baseline.Err();
  EXPECT_FALSE(raw(baseline.Out())) << baseline.Out();
  EXPECT_NE(baseline.Out().find(R"((=evil\x1b[2J)"), std::string::npos) << baseline.Out();
}

// Text from outside (a report's names, a saved run's time stamp, a file name, an argument) is
// shown on a terminal and in messages, never obeyed; written into a pipe, an export is exact.
TEST(CliProcessTest, OutsideTextIsShownOnATerminalAndExactInAPipe) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string hostile = folder.File("hostile.json");
  const std::string host = "\x1b]52;c;aGk=\x07\u202eevil\u2028";
  WriteFile(hostile, WithChanges(example, [&](nlohmann::json& d) {
              d["system"]["host_name"] = host;
              d["timestamp"] = "\x1b]0;owned\x07\x1b[2J";
            }));
  const auto raw = [](const std::string& text) {
    return text.find_first_of(std::string("\x1b\x07", 2)) != std::string::npos ||
           text.find("\u202e") != std::string::npos || text.find("\u2028") != std::string::npos;
  };
  const std::string shownHost = R"(\x1b]52;c;aGk=\x07\u202eevil\u2028)";

  // Exports to standard output: exact into a pipe, shown on a terminal.
  for (const char* option : {"--export-csv", "--export-markdown", "--export-html"}) {
    SCOPED_TRACE(option);
    Child piped({"--compare", example, hostile, option, "-"});
    ASSERT_EQ(piped.Wait(), 0) << piped.Err();
    if (std::string(option) == "--export-csv") {
      EXPECT_NE(piped.Out().find(host), std::string::npos) << piped.Out();
    }
    Child shown({"--compare", example, hostile, option, "-"}, {Output::terminal, ""});
    ASSERT_EQ(shown.Wait(), 0) << shown.Err();
    EXPECT_FALSE(raw(shown.Out())) << shown.Out();
    // Markdown escapes the escapes' backslashes and brackets once more.
    EXPECT_NE(
        shown.Out().find(std::string(option) == "--export-markdown" ? "\\u202eevil" : shownHost),
        std::string::npos)
        << shown.Out();
  }

  // A saved run's time stamp in the listing, whatever the output.
  TempFolder data;
  const test_support::TScopedEnvironment dataHome("XDG_DATA_HOME", data.path.c_str());
  std::filesystem::create_directories(data.path + "/tandrel-threads/history");
  WriteFile(data.path + "/tandrel-threads/history/run-1.json", ReadWholeFile(hostile));
  const std::string page = folder.File("history.html");
  Child listing({"--history", "--export-html", page});
  ASSERT_EQ(listing.Wait(), 0) << listing.Err();
  EXPECT_FALSE(raw(listing.Out())) << listing.Out();
  EXPECT_NE(listing.Out().find(R"(\x1b]0;owned\x07...)"), std::string::npos) << listing.Out();
  EXPECT_NE(ReadWholeFile(page).find("Date and time (UTC)"), std::string::npos);

  // Messages quote file names and arguments as they are shown.
  const struct {
    std::vector<std::string> arguments;
    std::string shown;
  } messages[] = {
      {{"--compare", folder.File("\x1b]0;x\x07.json"), example}, R"(\x1b]0;x\x07.json)"},
      {{"--compare", example, example, "--export-csv", folder.File("no/\u202e.csv")},
       R"(no/\u202e.csv)"},
      {{"--\x1b[2J"}, R"(unrecognized option '--\x1b[2J')"},
      {{"-w", "\u2067pi"}, R"(invalid workload '\u2067pi')"},
  };
  for (const auto& m : messages) {
    Child child(m.arguments);
    EXPECT_NE(child.Wait(), 0);
    EXPECT_FALSE(raw(child.Err())) << child.Err();
    EXPECT_NE(child.Err().find(m.shown), std::string::npos) << child.Err();
  }
}

TEST(CliProcessTest, RunsAreSavedListedAndNamedByReference) {
  TempFolder folder;
  const test_support::TScopedEnvironment dataHome("XDG_DATA_HOME", folder.path.c_str());
  const std::vector<std::string> run = {"-w", "fib", "-n", "20", "-i", "3"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), run.begin(), run.end());
    return extra;
  };
  Child first(with({"-q"}));
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  Child unsaved(with({"-q", "--no-history"}));
  ASSERT_EQ(unsaved.Wait(), 0) << unsaved.Err();
  Child second(with({"--baseline", "@last"}));
  ASSERT_EQ(second.Wait(), 0) << second.Err();
  const std::string history = folder.path + "/tandrel-threads/history";
  EXPECT_NE(second.Out().find("Compared with the baseline '" + history + "/run-1.json'"),
            std::string::npos)
      << second.Out();

  Child listing({"--history"});
  ASSERT_EQ(listing.Wait(), 0) << listing.Err();
  EXPECT_NE(listing.Out().find("\n@1 "), std::string::npos) << listing.Out();
  EXPECT_NE(listing.Out().find("\n@2 "), std::string::npos) << listing.Out();
  EXPECT_EQ(listing.Out().find("\n@3 "), std::string::npos) << listing.Out();
  EXPECT_NE(listing.Out().find("  Fib(20) "), std::string::npos) << listing.Out();

  const std::string page = folder.File("compare.html");
  Child compared({"--compare", "@-1", "@last", "--export-html", page});
  ASSERT_EQ(compared.Wait(), 0) << compared.Err();
  EXPECT_NE(ReadWholeFile(page).find("Fib(20): mean time per report"), std::string::npos);

  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } refused[] = {
      {with({"--baseline", "@7"}), "no such saved run: '@7': no saved run has that id"},
      {{"--compare", "@-2"}, "no such saved run: '@-2': only 2 runs are saved"},
      {{"--history", "-i", "3"}, "option '-i' cannot be used with '--history'"},
  };
  for (const auto& r : refused) {
    Child child(r.arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(child.Err().find(r.error), std::string::npos) << child.Err();
    EXPECT_EQ(child.Out(), "");
  }
}

// Checked before anything runs or is printed: an output that names an input would destroy it,
// and two outputs naming one file would leave only the last.
TEST(CliProcessTest, OutputsThatCollideAreRefusedBeforeAnythingRuns) {
  TempFolder folder;
  const std::string base = folder.File("base.json");
  Child first({"-w", "fib", "-n", "1", "-q", "--no-warnings", "--json", base});
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  const std::string report = ReadWholeFile(base);
  const std::string link = folder.File("link.csv");
  ASSERT_EQ(symlink(base.c_str(), link.c_str()), 0);
  const std::string fresh = folder.File("r.json");
  const std::string run[] = {"-w", "fib", "-n", "1"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), std::begin(run), std::end(run));
    return more;
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {with({"--baseline", base, "--export-csv", base}),
       "cannot write '" + base + "': the same file as --baseline '" + base + "'"},
      {with({"--baseline", base, "--export-markdown", link}),
       "cannot write '" + link + "': the same file as --baseline '" + base + "'"},
      {with({"--baseline", base, "--json", folder.path + "/./base.json"}),
       "cannot write the JSON report to '" + folder.path +
           "/./base.json': the same file as --baseline '" + base + "'"},
      {with({"--json", fresh, "--export-csv", fresh}),
       "cannot write '" + fresh + "': the same file as --json '" + fresh + "'"},
      {with({"--json", "-", "--export-markdown", "-"}),
       "cannot write '-': the same file as --json '-'"},
      {{"--compare", base, "--export-csv", link},
       "cannot write '" + link + "': the same file as the report '" + base + "'"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: " + message + "\n");
    EXPECT_EQ(child.Out(), "");
  }
  EXPECT_EQ(ReadWholeFile(base), report);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(folder.Entries(), 2u);
}

TEST(CliProcessTest, AFifoOrStandardOutputByNameIsWrittenIntoNotReplaced) {
  TempFolder folder;
  const std::string fifo = folder.File("report.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // as `cat fifo &` would be
  ASSERT_NE(reader, -1);
  Child child({"-w", "fib", "-n", "1", "-q", "--no-warnings", "--json", fifo});
  std::string text;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
  };
  int status = -2;
  while ((status = child.WaitExit(std::chrono::milliseconds(50))) == -2) {
    drain();
  }
  drain();
  close(reader);
  EXPECT_EQ(status, 0) << child.Err();
  struct stat after {};
  ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << text;
  EXPECT_EQ(document["iterations"].size(), 1u);
  EXPECT_EQ(folder.Entries(), 1u);

  // The system's name of standard output, a link that leads to a pipe here.
  Child byName({"-w", "fib", "-n", "1", "-q", "--no-warnings", "--json", "/proc/self/fd/1"});
  ASSERT_EQ(byName.Wait(), 0) << byName.Err();
  EXPECT_EQ(nlohmann::json::parse(byName.Out(), nullptr, false)["iterations"].size(), 1u)
      << byName.Out();
}

// A tool's verdict on a file: its exit status, with what it printed.
struct TToolVerdict {
  int status;
  std::string output;
};
TToolVerdict RunTool(std::vector<std::string> arguments, const char* program) {
  Child tool(std::move(arguments), {}, program);
  const int status = tool.Wait();
  return {status, tool.Out() + tool.Err()};
}

// The exports for CI servers, read as their readers read them: the JUnit report against a
// schema of the common JUnit shape (xmllint), github-action-benchmark's JSON against its
// documented shape. The baseline's name, which the JUnit report quotes, holds every character
// XML must escape and two it must drop.
TEST(CliProcessTest, CiExportsAreWrittenInTheirReadersFormats) {
  TempFolder folder;
  const std::string base = folder.File("base.json");
  Child first({"-w", "fib", "-n", "30", "-i", "3", "-q", "--no-warnings", "--json", base});
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  // A thousandfold faster baseline with hardly any spread, as in the verdicts' test above.
  const std::string fast = folder.File("fast & <\"quoted\"> 'x'\t\x01\x1b.json");
  WriteFile(fast, WithChanges(base, [](nlohmann::json& d) { ScaleTimes(d, "fib", 0.001); }));
  const std::string junit = folder.File("gate.xml");
  const std::string github = folder.File("bench.json");
  const std::string prometheus = folder.File("run.prom");
  const std::string schema = std::string(TEST_DATA_DIR) + "/junit.xsd";
  const std::string benchSchema = std::string(TEST_DATA_DIR) + "/github-benchmark.schema.json";
  const struct {
    std::string baseline;
    std::string percent;
    int status;
    std::string counts;
  } gates[] = {
      {fast, "10", 3, " tests=\"1\" failures=\"1\" errors=\"0\" skipped=\"0\""},
      // The run against itself passes a gate of 1000 %, whatever its noise.
      {base, "1000", 0, " tests=\"1\" failures=\"0\" errors=\"0\""},
  };
  for (const auto& gate : gates) {
    SCOPED_TRACE(gate.percent);
    Child run({"-w", "fib", "-n", "30", "-i", "20", "-q", "--no-warnings", "--baseline",
               gate.baseline, "--fail-if-slower", gate.percent, "--export-junit", junit,
               "--export-github-benchmark", github, "--export-prometheus", prometheus});
    ASSERT_EQ(run.Wait(), gate.status) << run.Err();
    const TToolVerdict xml = RunTool({"--noout", "--schema", schema, junit}, "/usr/bin/xmllint");
    EXPECT_EQ(xml.status, 0) << xml.output;
    const std::string report = ReadWholeFile(junit);
    EXPECT_NE(report.find(gate.counts), std::string::npos) << report;
    EXPECT_NE(report.find("<testcase name=\"Fib(30)\""), std::string::npos) << report;
    EXPECT_EQ(report.find_first_of(std::string("\x01\x1b\t", 3)), std::string::npos) << report;
    EXPECT_EQ(report.find("<failure") != std::string::npos, gate.status == 3) << report;
    if (gate.baseline == fast) {
      // The suite names the baseline as XML text: escaped, the tab kept, the controls dropped.
      EXPECT_NE(report.find("the baseline &apos;" + folder.path +
                            "/fast &amp; &lt;&quot;quoted&quot;&gt; &apos;x&apos;&#9;.json&apos;"),
                std::string::npos)
          << report;
    }

    const std::string check =
        std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + benchSchema + " " + github;
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
    const nlohmann::json benches = nlohmann::json::parse(ReadWholeFile(github));
    ASSERT_EQ(benches.size(), 1u);
    EXPECT_EQ(benches[0]["name"], "Fib(30)");
    EXPECT_GT(benches[0]["value"].get<double>(), 0.0);
    EXPECT_NE(ReadWholeFile(prometheus)
                  .find("\ntandrel_worker_iterations{workload=\"fib\",n=\"30\"} 20\n"),
              std::string::npos);
  }
}

TEST(CliProcessTest, CiExportsAreRefusedWhereTheyCannotServe) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string metrics = folder.File("m.prom");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--export-junit", folder.File("j.xml")},
       "option '--export-junit' requires '--fail-if-slower' and '--baseline'\n"
       "Try 'tandrel-bench-cli --help' for more information."},
      {{"--export-junit", folder.File("j.xml"), "--fail-if-slower", "5"},
       "option '--fail-if-slower' requires '--baseline'\n"
       "Try 'tandrel-bench-cli --help' for more information."},
      {{"--compare", example, "--export-prometheus", metrics},
       "option '--export-prometheus' cannot be used with '--compare'\n"
       "Try 'tandrel-bench-cli --help' for more information."},
      {{"--history", "--export-github-benchmark", metrics},
       "option '--export-github-benchmark' cannot be used with '--history'\n"
       "Try 'tandrel-bench-cli --help' for more information."},
      {{"-w", "fib", "-n", "1", "--export-prometheus", metrics, "--export-github-benchmark",
        metrics},
       "cannot write '" + metrics + "': the same file as --export-prometheus '" + metrics + "'"},
      {{"-w", "fib", "-n", "1", "--export-csv", "-", "--export-prometheus", "-"},
       "cannot write '-': the same file as --export-csv '-'"},
      {{"-w", "fib", "-n", "1", "--baseline", example, "--fail-if-slower", "5", "--export-junit",
        example},
       "cannot write '" + example + "': the same file as --baseline '" + example + "'"},
      {{"-w", "fib", "-n", "1", "--export-prometheus", folder.File("none/m.prom")},
       "cannot write '" + folder.File("none/m.prom") + "': No such file or directory"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: " + message + "\n");
    EXPECT_EQ(child.Out(), "");
  }
  EXPECT_EQ(folder.Entries(), 0u);

  // To standard output, the metrics alone.
  Child toOutput({"-w", "fib", "-n", "1", "--no-warnings", "--export-prometheus", "-"});
  ASSERT_EQ(toOutput.Wait(), 0) << toOutput.Err();
  EXPECT_EQ(toOutput.Out().rfind("# HELP tandrel_run_info ", 0), 0u) << toOutput.Out();
  EXPECT_EQ(toOutput.Out().find("Test Starts"), std::string::npos) << toOutput.Out();
}

// What a name leads to decides how the report is written, not how it is spelt: a regular file
// named through /proc or /dev is replaced whole. A 1.5 KB report used to be written over the
// start of a 20 KB file, which kept its end: 20,000 bytes of invalid JSON, and status 0.
TEST(CliProcessTest, ARegularFileNamedThroughProcOrDevIsReplacedWhole) {
  TempFolder folder;
  const std::string run = "exec '" CLI_PATH "' -w fib -n 1 -q --no-warnings --no-history --json ";
  const std::string path = folder.File("r.json");
  const struct {
    std::string command;
    std::string written;  // the file that holds the report afterwards
  } cases[] = {
      {"cd '" + folder.path + "' && " + run + "/proc/self/cwd/r.json", path},
      {run + "'/dev/.." + path + "'", path},
      {"cd '" + folder.path + "' && exec 3<>r.json && " + run + "/dev/fd/3", path},
      {"cd '" + folder.path + "' && exec 3<>r.json && " + run + "/proc/self/fd/3", path},
      // New names there are created, not refused.
      {"cd '" + folder.path + "' && " + run + "/proc/self/cwd/new.json", folder.File("new.json")},
      {run + "'/dev/.." + folder.File("other.json") + "'", folder.File("other.json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    WriteFile(path, std::string(20'000, ' ') + "\"the end of a longer file\"");
    Child child({"-c", c.command}, {}, "/bin/bash");
    ASSERT_EQ(child.Wait(), 0) << child.Err();
    const std::string text = ReadWholeFile(c.written);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << text.size() << " bytes: " << text.substr(0, 200);
    EXPECT_EQ(document["iterations"].size(), 1u);
  }
  EXPECT_EQ(folder.Entries(), 3u);  // no temporary file left beside them
}

// -q leaves out what a run, a comparison or a listing prints for people, and nothing else.
TEST(CliProcessTest, QuietQuietsComparisonsAndListingsAsItQuietsARun) {
  TempFolder folder;
  const test_support::TScopedEnvironment dataHome("XDG_DATA_HOME", folder.path.c_str());
  Child saved({"-w", "fib", "-n", "1", "-q", "--no-warnings"});
  ASSERT_EQ(saved.Wait(), 0) << saved.Err();
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  const std::string page = folder.File("page.html");
  const std::string csv = folder.File("t.csv");
  const struct {
    std::vector<std::string> arguments;
    std::string written;  // an export that must still be there
  } cases[] = {
      {{"--compare", "-q", example, "--export-csv", csv}, csv},
      {{"--history", "-q", "--export-html", page}, page},
      {{"-q", "--history"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    if (!c.written.empty()) {
      std::filesystem::remove(c.written);
    }
    Child quiet(c.arguments);
    EXPECT_EQ(quiet.Wait(), 0) << quiet.Err();
    EXPECT_EQ(quiet.Out(), "");
    EXPECT_EQ(quiet.Err(), "");
    EXPECT_TRUE(c.written.empty() || std::filesystem::exists(c.written));
  }
  // Without -q the same commands print.
  Child listing({"--history"});
  ASSERT_EQ(listing.Wait(), 0) << listing.Err();
  EXPECT_NE(listing.Out().find("\n@1 "), std::string::npos) << listing.Out();
}

// '@' followed by digits, "last" or "-N" names a saved run; any other name is a file where
// there is one. Standard input is read once.
TEST(CliProcessTest, ReportNamesThatLookLikeReferencesOrRepeatStandardInput) {
  TempFolder folder;
  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  WriteFile(folder.File("@x.json"), ReadWholeFile(example));
  const std::string in = "cd '" + folder.path + "' && exec '" CLI_PATH "' ";
  const struct {
    std::string command;
    int status;
    std::string output;  // in standard output for status 0, standard error otherwise
  } cases[] = {
      {in + "--compare @x.json", 0, "bench-1"},
      {in + "--compare ./@x.json @x.json", 0, "bench-1"},
      {in + "--compare @y.json", 2, "tandrel-bench-cli: no such saved run: '@y.json': "},
      {in + "--compare - - < '" + example + "'", 2,
       "tandrel-bench-cli: option '--compare' can read standard input ('-') only once\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Child child({"-c", c.command}, {}, "/bin/bash");
    EXPECT_EQ(child.Wait(), c.status) << child.Err();
    EXPECT_NE((c.status == 0 ? child.Out() : child.Err()).find(c.output), std::string::npos)
        << child.Out() << child.Err();
    if (c.status != 0) {
      EXPECT_EQ(child.Out(), "");
    }
  }
}

// "-" is standard output for every output, which then carries that output alone.
TEST(CliProcessTest, AnExportToDashHasStandardOutputToItself) {
  Child run({"-w", "fib", "-n", "1", "--no-warnings", "--export-csv", "-"});
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out().rfind("row,iteration,workload,argument,seconds,cpu_seconds,score", 0), 0u)
      << run.Out();
  EXPECT_NE(run.Out().find("\nworker,1,fib,1,"), std::string::npos) << run.Out();
  EXPECT_EQ(run.Out().find("Test Starts"), std::string::npos) << run.Out();

  const std::string example = std::string(TEST_DATA_DIR) + "/report-example.json";
  Child compare({"--compare", example, "--export-markdown", "-"});
  ASSERT_EQ(compare.Wait(), 0) << compare.Err();
  EXPECT_EQ(compare.Out().rfind("| Report | Machine |", 0), 0u) << compare.Out();
  EXPECT_FALSE(std::filesystem::exists("-"));
}

// A private data folder for one test's history, set for the children it starts.
class HistoryFolder {
 public:
  HistoryFolder() : history_("XDG_DATA_HOME", data.path.c_str()) {}
  std::string Run(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder data;
  const std::string path = data.path + "/tandrel-threads/history";

 private:
  test_support::TScopedEnvironment history_;
};

const std::vector<std::string> kShortRun = {"-w", "fib", "-n", "1",
                                            "-i", "1",   "-q", "--no-warnings"};

// Ids go on past 2^32 and runs finishing together each keep theirs; a history its owner made
// read-only stays so, and the run's status does not change.
TEST(CliProcessTest, TheHistoryNeverLosesARun) {
  const HistoryFolder history;
  Child first(kShortRun);
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  ASSERT_EQ(history.Names(), std::vector<std::string>{"run-1.json"});
  std::filesystem::copy_file(history.Run("run-1.json"), history.Run("run-4294967295.json"));

  // Started together, so that they finish together.
  constexpr int kAtOnce = 6;
  std::vector<std::unique_ptr<Child>> together;
  for (int i = 0; i < kAtOnce; ++i) {
    together.push_back(std::make_unique<Child>(kShortRun));
  }
  for (auto& child : together) {
    EXPECT_EQ(child->Wait(), 0) << child->Err();
    EXPECT_EQ(child->Err(), "");
  }
  std::vector<std::string> expected = {"run-1.json", "run-4294967295.json"};
  for (int i = 1; i <= kAtOnce; ++i) {
    expected.push_back("run-" + std::to_string(4294967295ULL + static_cast<unsigned>(i)) + ".json");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(history.Names(), expected);

  Child listing({"--history"});
  ASSERT_EQ(listing.Wait(), 0) << listing.Err();
  EXPECT_NE(listing.Out().find("\n@4294967301 "), std::string::npos) << listing.Out();
  Child compared({"--compare", "@last", "@4294967296"});
  ASSERT_EQ(compared.Wait(), 0) << compared.Err();
  EXPECT_NE(compared.Out().find("un-4294967301.json  "), std::string::npos) << compared.Out();

  ASSERT_EQ(chmod(history.path.c_str(), 0500), 0);
  Child readOnly(kShortRun);
  EXPECT_EQ(readOnly.Wait(), 0);
  EXPECT_EQ(readOnly.Err(), "tandrel-bench-cli: the run was not saved to the history in '" +
                                history.path + "': '" + history.path + "' is read-only\n");
  struct stat after {};
  ASSERT_EQ(stat(history.path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0500u);
  EXPECT_EQ(history.Names(), expected);
  chmod(history.path.c_str(), 0700);
}

// Every file named like a run that is not listed is named with the reason, without opening a
// FIFO or a device; a history that cannot be read is an error, not an empty history.
TEST(CliProcessTest, TheHistoryListingNamesWhatItSkips) {
  const HistoryFolder history;
  Child first(kShortRun);
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  const std::string report = ReadWholeFile(history.Run("run-1.json"));
  WriteFile(history.Run("run-2.json"), report.substr(0, report.size() / 2));
  WriteFile(history.Run("run-3.json"), "{\"not\": \"a report\"}");
  ASSERT_EQ(mkfifo(history.Run("run-4.json").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", history.Run("run-5.json").c_str()), 0);
  for (int id = 6; id <= 12; ++id) {
    WriteFile(history.Run("run-" + std::to_string(id) + ".json"), "");
  }
  Child listing({"--history"});
  ASSERT_EQ(listing.WaitExit(std::chrono::seconds(20)), 0) << listing.Err();
  const std::string& said = listing.Err();
  EXPECT_EQ(said.rfind("tandrel-bench-cli: 11 files named like saved runs in '" + history.path +
                           "' are left out:\n",
                       0),
            0u)
      << said;
  for (const char* line :
       {"\ntandrel-bench-cli:   run-4.json: a FIFO, not a file\n",
        "\ntandrel-bench-cli:   run-5.json: a device, not a file\n",
        "\ntandrel-bench-cli:   run-2.json: malformed report: not JSON",
        "\ntandrel-bench-cli:   run-3.json: not a report", "\ntandrel-bench-cli:   and 6 more\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << " in:\n" << said;
  }
  Child run(kShortRun);  // the names it skipped hold ids all the same
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_TRUE(std::filesystem::exists(history.Run("run-13.json")));

  // The page alone on standard output, so that `> page.html` is a page.
  Child page({"--history", "--export-html", "-"});
  ASSERT_EQ(page.Wait(), 0) << page.Err();
  EXPECT_EQ(page.Out().rfind("<!DOCTYPE html>", 0), 0u) << page.Out().substr(0, 200);
  EXPECT_EQ(page.Out().find("Mean time per run"), std::string::npos);

  std::filesystem::remove_all(history.path);
  WriteFile(history.path, "a file where the folder should be");
  Child unreadable({"--history"});
  EXPECT_EQ(unreadable.Wait(), 2);
  EXPECT_EQ(unreadable.Err(), "tandrel-bench-cli: cannot read the history in '" + history.path +
                                  "': Not a directory\n");
  EXPECT_EQ(unreadable.Out(), "");
}

// No output, in any mode, replaces a saved run or takes the name the next one would have; an
// output that cannot be written is refused before the listing prints.
TEST(CliProcessTest, OutputsNeverTakeASavedRunsName) {
  const HistoryFolder history;
  Child first(kShortRun);
  ASSERT_EQ(first.Wait(), 0) << first.Err();
  const std::string saved = ReadWholeFile(history.Run("run-1.json"));
  const TempFolder elsewhere;
  const std::string link = elsewhere.File("link.html");
  ASSERT_EQ(symlink(history.Run("run-1.json").c_str(), link.c_str()), 0);
  auto run = [](std::vector<std::string> more) {
    more.insert(more.begin(), kShortRun.begin(), kShortRun.end());
    return more;
  };
  const std::string inHistory = "a saved run's name in the history '" + history.path + "'";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--history", "--export-html", history.Run("run-1.json")},
       "cannot write '" + history.Run("run-1.json") + "': the same file as the saved run '" +
           history.Run("run-1.json") + "'"},
      {{"--history", "--export-html", link},
       "cannot write '" + link + "': the same file as the saved run '" + history.Run("run-1.json") +
           "'"},
      {{"--history", "--export-html", history.Run("run-2.json")},
       "cannot write '" + history.Run("run-2.json") + "': " + inHistory},
      {{"--history", "--export-html", elsewhere.File("missing/page.html")},
       "cannot write '" + elsewhere.File("missing/page.html") + "': No such file or directory"},
      {run({"--json", history.Run("run-2.json")}),
       "cannot write the JSON report to '" + history.Run("run-2.json") + "': " + inHistory},
      {run({"--export-csv", history.Run("run-1.json")}),
       "cannot write '" + history.Run("run-1.json") + "': " + inHistory},
      {{"--compare", "@1", "--export-markdown", history.Run("run-9.json")},
       "cannot write '" + history.Run("run-9.json") + "': " + inHistory},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: " + message + "\n");
    EXPECT_EQ(child.Out(), "");
  }
  EXPECT_EQ(ReadWholeFile(history.Run("run-1.json")), saved);
  EXPECT_EQ(history.Names(), std::vector<std::string>{"run-1.json"});
}

// As the superuser with the data folder in a shared place: a link another user planted where
// the history goes is not followed, and a folder of another user's is neither used nor changed.
TEST(CliProcessTest, TheHistoryIsNotFollowedIntoAnotherUsersHands) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs the superuser, to plant another user's link";
  }
  constexpr uid_t kOther = 65534;
  const TempFolder shared;
  ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
  const test_support::TScopedEnvironment dataHome("XDG_DATA_HOME", shared.path.c_str());
  const std::string victim = shared.File("roots-folder");
  const std::string ours = shared.File("tandrel-threads");
  ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(ours.c_str(), 0755), 0);
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string reason;
  } cases[] = {
      {"a link owned by another user in root's folder",
       [&] {
         ASSERT_EQ(symlink(victim.c_str(), (ours + "/history").c_str()), 0);
         ASSERT_EQ(lchown((ours + "/history").c_str(), kOther, kOther), 0);
       },
       "'" + ours + "/history' is a symbolic link another user made"},
      {"a history folder of another user's",
       [&] {
         ASSERT_EQ(mkdir((ours + "/history").c_str(), 0755), 0);
         ASSERT_EQ(chown((ours + "/history").c_str(), kOther, kOther), 0);
       },
       "'" + ours + "/history' belongs to another user"},
      {"the folder holding the history is another user's, and so is the link in it",
       [&] {
         ASSERT_EQ(chown(ours.c_str(), kOther, kOther), 0);
         ASSERT_EQ(symlink(victim.c_str(), (ours + "/history").c_str()), 0);
         ASSERT_EQ(lchown((ours + "/history").c_str(), kOther, kOther), 0);
       },
       "the folder holding '" + ours + "/history' belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ours + "/history");
    ASSERT_EQ(chown(ours.c_str(), 0, 0), 0);
    c.plant();
    Child child(kShortRun);
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(child.Err(), "tandrel-bench-cli: the run was not saved to the history in '" + ours +
                               "/history': " + c.reason + "\n");
    struct stat after {};
    ASSERT_EQ(stat(victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0755u);
    EXPECT_TRUE(std::filesystem::is_empty(victim));
  }
}

}  // namespace

namespace {

// The machine as the program sees it, to skip what it cannot run here.
const plat::TProcessorTopology& ThisMachine() {
  static const plat::TProcessorTopology topology = plat::ReadProcessorTopology();
  return topology;
}

// Placement the machine cannot give is refused before anything runs: no clock measured, no
// report written.
TEST(CliProcessTest, PlacementThisMachineCannotGiveIsRefusedWithStatusTwo) {
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--cpus", "4095"}, "option '--cpus': processor 4095 is not one this program may run on"},
  };
  if (!ThisMachine().Hybrid()) {
    cases.push_back({{"--place", "efficiency"},
                     "tandrel-bench-cli: option '--place efficiency': this machine has one class "
                     "of processor\n"});
  }
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.front());
    Child child(arguments);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(child.Err().find(message), std::string::npos) << child.Err();
    EXPECT_EQ(child.Out(), "");
  }
}

// --copies 2 runs two Fibonacci workers per iteration, --cpus 1 pins both to processor 1 and
// the report says so, and --verify passes a right run and says how many results it checked.
TEST(CliProcessTest, CopiesPinnedAndVerifiedRunWhereTheyWereSent) {
  if (ThisMachine().Find(1) == nullptr) {
    GTEST_SKIP() << "processor 1 is not usable here";
  }
  TempFolder folder;
  const std::string path = folder.File("copies.json");
  Child child({"--copies", "2", "-w", "fib", "-n", "20", "--cpus", "1", "--verify", "-q",
               "--no-warnings", "--no-history", "--json", path});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_NE(child.Err().find("tandrel-bench-cli: checked 2 results: all right\n"),
            std::string::npos)
      << child.Err();
  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  ASSERT_EQ(document["iterations"].size(), 1u);
  const nlohmann::json& workers = document["iterations"][0]["workers"];
  ASSERT_EQ(workers.size(), 2u);
  for (const nlohmann::json& worker : workers) {
    EXPECT_EQ(worker["workload"], "fib");
    EXPECT_EQ(worker["processor"]["pinned"], 1);
    EXPECT_EQ(worker["processor"]["start"], 1);
    EXPECT_EQ(worker["processor"]["end"], 1);
  }
  EXPECT_TRUE(document["valid"]);
  EXPECT_EQ(document["system"]["usable_logical_processors"], ThisMachine().processors.size());
  const std::string validate =
      std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + REPORT_SCHEMA + " " + path;
  EXPECT_EQ(std::system(validate.c_str()), 0);
}

// --duration repeats iterations until the time is up, then ends as a complete test.
TEST(CliProcessTest, ADurationRunsIterationsUntilTheTimeIsUp) {
  TempFolder folder;
  const std::string path = folder.File("duration.json");
  const auto start = std::chrono::steady_clock::now();
  Child child({"--duration", "1s", "-w", "fib", "-n", "15", "-q", "--no-warnings", "--no-history",
               "--json", path});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  // The clock's measurement at start-up takes a second of its own; no tight bound on a busy
  // machine, only that the run ended.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  EXPECT_GT(document["iterations"].size(), 1u);
  EXPECT_EQ(document["options"]["iterations"], document["iterations"].size());
  EXPECT_FALSE(document["interrupted"]);
}

// --scaling runs one test per copy count, 1, 2, 4, ... up to every processor the program may
// use, as one run: a table per workload on standard output, the rows in the JSON report (which
// the schema accepts), each copy count's iterations numbered on from the last.
TEST(CliProcessTest, ScalingRunsEachCopyCountAsOneRun) {
  TempFolder folder;
  const std::string path = folder.File("scaling.json");
  Child child({"--scaling", "-w", "fib", "-n", "5", "-i", "1", "--no-warnings", "--no-history",
               "--json", path});
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  const nlohmann::json document = nlohmann::json::parse(ReadWholeFile(path));
  // The counts follow from the program's own count, not from this machine's assumed one.
  const int usable = document["system"]["usable_logical_processors"].get<int>();
  std::vector<int> counts;
  for (int n = 1; n < usable; n *= 2) {
    counts.push_back(n);
  }
  counts.push_back(usable);
  const nlohmann::json& rows = document["scaling"];
  ASSERT_EQ(rows.size(), counts.size()) << rows.dump();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rows[k]["workload"], "fib");
    EXPECT_EQ(rows[k]["copies"], counts[k]);
    EXPECT_GT(rows[k]["median_seconds"].get<double>(), 0.0);
    ASSERT_EQ(document["iterations"][k]["index"], k + 1);
    EXPECT_EQ(document["iterations"][k]["workers"].size(), static_cast<std::size_t>(counts[k]));
  }
  EXPECT_EQ(rows[0]["throughput"], 1.0);
  EXPECT_EQ(rows[0]["efficiency"], 1.0);
  const std::string table =
      "Scaling of Fib(5) (median time of one worker)\n"
      "copies    seconds  throughput  efficiency\n"
      "     1 ";
  EXPECT_NE(child.Out().find(table), std::string::npos) << child.Out();
  if (usable >= 2) {
    EXPECT_NE(child.Out().find("\n     2 "), std::string::npos) << child.Out();
  }
  const std::string validate =
      std::string("/usr/bin/python3 ") + VALIDATE_JSON + " " + REPORT_SCHEMA + " " + path;
  EXPECT_EQ(std::system(validate.c_str()), 0);
}

}  // namespace
