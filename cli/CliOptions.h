// The console runner's command line: GNU-style options, parsed and fully validated before
// anything runs, with the window's own messages for the values the window also checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "cli/PlacementOptions.h"
#include "platform/system/ProgramFacts.h"  // kCliProgramName

// The console runner's exit statuses; --help explains each.
enum TExitStatus : int {
  kExitSuccess = 0,
  kExitFailedRun = 1,           // the test could not complete, or output was lost
  kExitUsage = 2,               // a bad command line, or an output or report that cannot be used
  kExitSlowerThanBaseline = 3,  // --fail-if-slower judged the run too slow
  kExitComputationError = 4,    // --verify found a worker's result wrong
  kExitInterrupted = 130,       // Ctrl-C, SIGTERM or SIGHUP: 128 + SIGINT, as shells report it
};

struct TCliOptions {
  std::int32_t iterations = 1;
  // The text as given: the run converts it like the window does (an n below 1 runs as 1).
  std::string fibN = std::to_string(kDefaultFibN);
  bool runPi = true;
  bool runFib = true;
  std::string jsonPath;  // empty: no JSON; "-": standard output
  bool quiet = false;
  // Iterations run before the measured ones and left out of every figure.
  std::int32_t warmup = 0;
  std::string baselinePath;  // empty: no comparison with an earlier report
  // With a baseline: a significant slowdown beyond this many percent ends with
  // kExitSlowerThanBaseline. Negative: not asked for.
  double failIfSlowerPercent = -1.0;
  bool noWarnings = false;   // warnings go into the JSON report only
  std::string csvPath;       // empty: no CSV export
  std::string markdownPath;  // empty: no Markdown export
  std::string htmlPath;      // empty: no HTML report; "-": standard output
  // For CI servers and monitoring; empty: none, "-": standard output. The JUnit report holds
  // the --fail-if-slower gate's verdicts, so it needs that option.
  std::string prometheusPath;
  std::string githubBenchmarkPath;
  std::string junitPath;
  // Where a completed run is saved; empty: nowhere (--no-history, or no data folder). The
  // command line does not set it: the program fills in the user's history.
  std::string historyFolder;
  bool noHistory = false;
  // --history: run nothing, list the saved runs.
  bool listHistory = false;
  // --compare: run nothing, set these earlier reports side by side (the first the reference).
  bool compare = false;
  std::vector<std::string> compareReports;
  // Spreading the test over the machine; none of it in the default test.
  std::optional<TCopies> copies;  // --copies; none: one worker of each workload
  bool scaling = false;           // --scaling: one test per copy count
  // --cpus as given, its syntax checked; the processors are checked against those the program
  // may use before the run (ResolvePlacement).
  std::string cpus;
  std::optional<TPlace> place;
  bool verify = false;                    // check each worker's result
  std::optional<double> durationSeconds;  // --duration: iterations until the time is up
  bool showHelp = false;
  bool showVersion = false;

  bool operator==(const TCliOptions&) const = default;
};

struct TCliParseResult {
  TCliOptions options;
  // Empty when the arguments are good. Otherwise the text for standard error, without the
  // program's name (the caller writes "tandrel-bench-cli: " before it) and without a final
  // newline:
  //  - a usage error (unknown option, missing value, unexpected argument, bad workload name)
  //    is a line naming the option as it was written, then a second line
  //    "Try 'tandrel-bench-cli --help' for more information.";
  //  - a value the window would refuse gives the window's message, exactly as its error
  //    report shows it, and nothing more.
  // `options` is then only what was parsed so far.
  std::string error;
};

// `arguments` excludes the program's name. Arguments are read left to right and the first
// usage error ends the parse; a --help or --version met before any usage error ends it at once
// with that flag set (only that one) and no value checks. Otherwise the values are checked
// after the whole line, in the order the window checks them when its Run button is pressed:
// iterations as a number, at least one workload, at least 1 iteration, at most INT32_MAX
// divided by the number of workloads (RefuseTestSettings), then n as a number and, with the
// Fibonacci workload, at most its limit. A later occurrence of an option replaces an earlier one.
// With --compare anywhere before "--", the arguments that are not options are the reports to
// compare, and the options that only a run uses are refused.
TCliParseResult ParseCliOptions(const std::vector<std::string>& arguments);

// The workloads the options select, in report order.
std::vector<TWorkload> ChosenWorkloads(const TCliOptions& options);

// The --help text, ending in a newline.
std::string CliUsage();
