#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

// The table names only the options that differ from the defaults; GCC 12 warns about every
// member a designated initializer leaves at its default.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

// Every option by name, for a failed comparison; the comparison itself is TCliOptions's own.
void PrintTo(const TCliOptions& o, std::ostream* out) {
  *out << "{iterations " << o.iterations << ", fibN '" << o.fibN << "', runPi " << o.runPi
       << ", runFib " << o.runFib << ", jsonPath '" << o.jsonPath << "', quiet " << o.quiet
       << ", warmup " << o.warmup << ", baselinePath '" << o.baselinePath
       << "', failIfSlowerPercent " << o.failIfSlowerPercent << ", noWarnings " << o.noWarnings
       << ", csvPath '" << o.csvPath << "', markdownPath '" << o.markdownPath << "', compare "
       << o.compare << ", compareReports " << ::testing::PrintToString(o.compareReports)
       << ", showHelp " << o.showHelp << ", showVersion " << o.showVersion << "}";
}

namespace {

const std::string kTry = "\nTry 'tandrel-bench-cli --help' for more information.";

struct TCase {
  std::vector<std::string> arguments;
  TCliOptions options;  // compared only when no error is expected
  std::string error;
};

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text = "[";
  for (const std::string& argument : arguments) {
    text += " '" + argument + "'";
  }
  return text + " ]";
}

// Each case's error, or else every option it parses to.
template <std::size_t N>
void ExpectParses(const TCase (&cases)[N]) {
  for (const TCase& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const TCliParseResult result = ParseCliOptions(c.arguments);
    EXPECT_EQ(result.error, c.error);
    if (!c.error.empty()) {
      continue;
    }
    EXPECT_EQ(result.options, c.options);
  }
}

TEST(CliOptionsTest, ParsesEveryFormAndRefusesWhatTheWindowRefuses) {
  const TCase cases[] = {
      // Defaults: both workloads, one iteration, n = 46.
      {{}, {}, ""},
      {{"--"}, {}, ""},

      // Iterations in every form, converted like the window's box.
      {{"-i", "3"}, {.iterations = 3}, ""},
      {{"-i3"}, {.iterations = 3}, ""},
      {{"--iterations", "3"}, {.iterations = 3}, ""},
      {{"--iterations=3"}, {.iterations = 3}, ""},
      {{"-i", "$2E"}, {.iterations = 46}, ""},
      {{"--iterations=0x10"}, {.iterations = 16}, ""},
      {{"-i", "  +7"}, {.iterations = 7}, ""},
      {{"-i", "2", "--iterations=5"}, {.iterations = 5}, ""},
      {{"-i", "1073741823"}, {.iterations = 1073741823}, ""},
      {{"-w", "pi", "-i", "2147483647"}, {.iterations = 2147483647, .runFib = false}, ""},
      {{"-w", "fib", "-i", "$7FFFFFFF"}, {.iterations = 2147483647, .runPi = false}, ""},

      // n is kept as written; an n below 1 is no error (it runs as 1).
      {{"-n", "40"}, {.fibN = "40"}, ""},
      {{"-n40"}, {.fibN = "40"}, ""},
      {{"--fib-n", "$2E"}, {.fibN = "$2E"}, ""},
      {{"--fib-n=0"}, {.fibN = "0"}, ""},
      {{"-n", "-5"}, {.fibN = "-5"}, ""},
      {{"-n", "100000"}, {.fibN = "100000"}, ""},
      // Without the Fibonacci workload its limit does not apply.
      {{"-w", "pi", "-n", "100001"}, {.fibN = "100001", .runFib = false}, ""},

      // Workloads; the last -w replaces the earlier ones.
      {{"-w", "pi"}, {.runFib = false}, ""},
      {{"-wfib"}, {.runPi = false}, ""},
      {{"--workloads=both"}, {}, ""},
      {{"--workloads", "fib,pi"}, {}, ""},
      {{"-w", "pi,pi"}, {.runFib = false}, ""},
      {{"-w", "pi", "-w", "fib"}, {.runPi = false}, ""},

      // JSON, quiet.
      {{"--json", "out.json"}, {.jsonPath = "out.json"}, ""},
      {{"--json=-"}, {.jsonPath = "-"}, ""},
      {{"--json", "--quiet"}, {.jsonPath = "--quiet"}, ""},  // a value is the next argument as is
      {{"-q"}, {.quiet = true}, ""},
      {{"--quiet", "--"}, {.quiet = true}, ""},

      // Bundled short options; one that takes a value ends the bundle.
      {{"-qi3"}, {.iterations = 3, .quiet = true}, ""},
      {{"-qw", "fib"}, {.runPi = false, .quiet = true}, ""},
      {{"-qn", "30"}, {.fibN = "30", .quiet = true}, ""},

      // Help and version end the parse at once: later arguments, bad or not, and the values
      // are not looked at; only the first of the two is set.
      {{"-h"}, {.showHelp = true}, ""},
      {{"--help", "--foo", "stray"}, {.showHelp = true}, ""},
      {{"-i", "abc", "--help"}, {.showHelp = true}, ""},
      {{"-w", "", "-h"}, {.runPi = false, .runFib = false, .showHelp = true}, ""},
      {{"-qh", "-i"}, {.quiet = true, .showHelp = true}, ""},
      {{"-hV"}, {.showHelp = true}, ""},
      {{"-V"}, {.showVersion = true}, ""},
      {{"--version", "-h"}, {.showVersion = true}, ""},

      // The window's errors, as its error report shows them, in the order it checks.
      {{"-i", "abc"}, {}, "'abc' is not a valid integer value."},
      {{"--iterations="}, {}, "'' is not a valid integer value."},
      {{"-i", "5 "}, {}, "'5 ' is not a valid integer value."},
      {{"-i=5"}, {}, "'=5' is not a valid integer value."},
      {{"-i", "2147483648"}, {}, "'2147483648' is not a valid integer value."},
      {{"-i", "0"}, {}, "The number of iterations must be at least 1."},
      {{"-i", "-5"}, {}, "The number of iterations must be at least 1."},
      {{"-w", ""}, {}, "You need to select at least one thread."},
      {{"--workloads="}, {}, "You need to select at least one thread."},
      {{"-i", "1073741824"}, {}, "The number of iterations must be at most 1073741823."},
      {{"-n", "100001"}, {}, "The Fibonacci argument n must be at most 100000."},
      {{"-w", "fib", "--fib-n=$186A1"}, {}, "The Fibonacci argument n must be at most 100000."},
      {{"-n", "abc", "-w", "pi"}, {}, "'abc' is not a valid integer value."},
      {{"-n", "4 6"}, {}, "'4 6' is not a valid integer value."},
      {{"-w", "", "-i", "abc"}, {}, "'abc' is not a valid integer value."},
      {{"-w", "", "-i", "0"}, {}, "You need to select at least one thread."},
      {{"-w", "", "-i", "1073741824"}, {}, "You need to select at least one thread."},
      {{"-n", "abc", "-i", "1073741824"},
       {},
       "The number of iterations must be at most 1073741823."},
      {{"-n", "100001", "-i", "0"}, {}, "The number of iterations must be at least 1."},

      // Usage errors name the option as written and point to --help; the first one wins and
      // beats any value error.
      {{"--foo"}, {}, "unrecognized option '--foo'" + kTry},
      {{"--foo=1"}, {}, "unrecognized option '--foo=1'" + kTry},
      {{"--iter=3"}, {}, "unrecognized option '--iter=3'" + kTry},
      {{"---quiet"}, {}, "unrecognized option '---quiet'" + kTry},
      {{"-x"}, {}, "invalid option -- 'x'" + kTry},
      {{"-qx", "--foo"}, {}, "invalid option -- 'x'" + kTry},
      {{"-i"}, {}, "option '-i' requires a value" + kTry},
      {{"-qn"}, {}, "option '-n' requires a value" + kTry},
      {{"--iterations"}, {}, "option '--iterations' requires a value" + kTry},
      {{"--workloads"}, {}, "option '--workloads' requires a value" + kTry},
      {{"--json"}, {}, "option '--json' requires a value" + kTry},
      {{"--json="}, {}, "option '--json' requires a file name ('-': standard output)" + kTry},
      {{"--quiet=yes"}, {}, "option '--quiet' doesn't allow a value" + kTry},
      {{"--help=1"}, {}, "option '--help' doesn't allow a value" + kTry},
      {{"run"}, {}, "unexpected argument 'run'" + kTry},
      {{"-"}, {}, "unexpected argument '-'" + kTry},
      {{"-q", "3"}, {}, "unexpected argument '3'" + kTry},
      {{"--", "-h"}, {}, "unexpected argument '-h'" + kTry},
      {{"-w", "pie"},
       {},
       "invalid workload 'pie' for option '-w' (valid: pi, fib, both, or a comma list)" + kTry},
      {{"--workloads=pi,"},
       {},
       "invalid workload '' for option '--workloads' (valid: pi, fib, both, or a comma list)" +
           kTry},
      {{"--workloads", "Fib"},
       {},
       "invalid workload 'Fib' for option '--workloads' (valid: pi, fib, both, or a comma list)" +
           kTry},
      {{"-i", "abc", "--foo"}, {}, "unrecognized option '--foo'" + kTry},
      {{"--foo", "--help"}, {}, "unrecognized option '--foo'" + kTry},
  };
  ExpectParses(cases);
}

TEST(CliOptionsTest, ComparisonWarmupAndExportOptions) {
  const TCase cases[] = {
      {{"--warmup=2", "-i3"}, {.iterations = 3, .warmup = 2}, ""},
      {{"--warmup", "$A"}, {.warmup = 10}, ""},
      {{"--baseline", "old.json", "--fail-if-slower=2.5"},
       {.baselinePath = "old.json", .failIfSlowerPercent = 2.5},
       ""},
      {{"--export-csv=r.csv", "--export-markdown", "r.md"},
       {.csvPath = "r.csv", .markdownPath = "r.md"},
       ""},
      {{"--export-prometheus=m.prom", "--export-github-benchmark", "-", "--baseline=b",
        "--fail-if-slower=5", "--export-junit", "g.xml"},
       {.baselinePath = "b",
        .failIfSlowerPercent = 5,
        .prometheusPath = "m.prom",
        .githubBenchmarkPath = "-",
        .junitPath = "g.xml"},
       ""},
      // The JUnit report holds the gate's verdicts: no gate, nothing to report.
      {{"--baseline=b", "--export-junit=g.xml"},
       {},
       "option '--export-junit' requires '--fail-if-slower' and '--baseline'" + kTry},
      {{"--export-prometheus="}, {}, "option '--export-prometheus' requires a file name" + kTry},
      {{"--compare", "a.json", "--export-junit=g.xml"},
       {},
       "option '--export-junit' cannot be used with '--compare'" + kTry},
      // With --compare the other arguments are reports, wherever they stand.
      {{"a.json", "--compare", "b.json", "--export-csv=t.csv"},
       {.csvPath = "t.csv", .compare = true, .compareReports = {"a.json", "b.json"}},
       ""},
      {{"--compare", "--", "-odd.json"}, {.compare = true, .compareReports = {"-odd.json"}}, ""},

      {{"--warmup=-1"}, {}, "invalid warm-up count '-1' for option '--warmup'" + kTry},
      {{"--warmup=two"}, {}, "invalid warm-up count 'two' for option '--warmup'" + kTry},
      {{"-w", "pi", "-i", "2147483647", "--warmup=1"},
       {},
       "option '--warmup': 1 warm-up and 2147483647 measured iterations are more than "
       "2147483647" +
           kTry},
      {{"--baseline="}, {}, "option '--baseline' requires a file name" + kTry},
      {{"--export-csv="}, {}, "option '--export-csv' requires a file name" + kTry},
      {{"--fail-if-slower=5"}, {}, "option '--fail-if-slower' requires '--baseline'" + kTry},
      {{"--baseline=b", "--fail-if-slower=5%"},
       {},
       "invalid percentage '5%' for option '--fail-if-slower' (a number of at least 0, such as "
       "5 or 2.5)" +
           kTry},
      {{"--baseline=b", "--fail-if-slower=-1"},
       {},
       "invalid percentage '-1' for option '--fail-if-slower' (a number of at least 0, such as "
       "5 or 2.5)" +
           kTry},
      {{"--compare"}, {}, "option '--compare' requires at least one report" + kTry},
      {{"--compare", "a.json", "-i", "3"},
       {},
       "option '-i' cannot be used with '--compare'" + kTry},
      {{"--baseline=b", "--compare", "a.json"},
       {},
       "option '--baseline' cannot be used with '--compare'" + kTry},
      // "--compare" after "--" is a file name, and no other argument is accepted then.
      {{"--", "--compare"}, {}, "unexpected argument '--compare'" + kTry},
      // Standard input is read once: the second '-' found it drained.
      {{"--compare", "-", "-"},
       {},
       "option '--compare' can read standard input ('-') only once" + kTry},
      {{"--compare", "a.json", "-", "b.json", "--", "-"},
       {},
       "option '--compare' can read standard input ('-') only once" + kTry},
  };
  ExpectParses(cases);
}

// The options that spread a test over the machine: their values as parsed, what they cannot go
// with, and their refusals naming the option.
TEST(CliOptionsTest, ParsesThePlacementOptionsAndRefusesTheirBadValues) {
  const TCase cases[] = {
      {{"--copies", "2"}, {.copies = TCopies{false, 2}}, ""},
      {{"--copies=all"}, {.copies = TCopies{true, 0}}, ""},
      {{"--scaling"}, {.scaling = true}, ""},
      {{"--cpus", "0-3:2,8"}, {.cpus = "0-3:2,8"}, ""},
      {{"--place", "efficiency"}, {.place = TPlace::efficiency}, ""},
      {{"--duration", "1.5h"}, {.durationSeconds = 5400.0}, ""},
      {{"--duration=90"}, {.durationSeconds = 90.0}, ""},
      {{"--verify", "--copies", "all"}, {.copies = TCopies{true, 0}, .verify = true}, ""},
      {{"--copies", "0"},
       {},
       "invalid copy count '0' for option '--copies' (a number from 1 to 4096, or 'all')" + kTry},
      {{"--cpus", "3-1"},
       {},
       "invalid processor list '3-1' for option '--cpus': the range '3-1' ends before it starts" +
           kTry},
      {{"--cpus="}, {}, "option '--cpus' requires at least one processor, as in '0-3,8'" + kTry},
      {{"--place", "fast"},
       {},
       "invalid argument 'fast' for option '--place'\nValid arguments are:\n  - 'performance'\n  "
       "- 'efficiency'" +
           kTry},
      {{"--duration", "0s"}, {}, "option '--duration': '0s' is no time at all" + kTry},
      {{"--scaling", "--copies", "2"},
       {},
       "option '--scaling' cannot be used with '--copies'" + kTry},
      {{"--scaling", "--baseline", "b.json", "--fail-if-slower", "5"},
       {},
       "option '--scaling' cannot be used with '--fail-if-slower'" + kTry},
      {{"--duration", "5s", "-i", "3"},
       {},
       "option '--duration' cannot be used with '--iterations'" + kTry},
      {{"--compare", "a.json", "--verify"},
       {},
       "option '--verify' cannot be used with '--compare'" + kTry},
  };
  ExpectParses(cases);
}

// The exit statuses the program uses, each listed with its meaning.
TEST(CliOptionsTest, UsageListsEveryExitStatus) {
  const std::string usage = CliUsage();
  const std::string section = usage.substr(usage.find("Exit status:\n"));
  for (const int status : {kExitSuccess, kExitFailedRun, kExitUsage, kExitSlowerThanBaseline,
                           kExitComputationError, kExitInterrupted}) {
    SCOPED_TRACE(status);
    // Appended piece by piece: GCC 12 at -O3 warns falsely of "literal" + std::string.
    const std::string number = std::to_string(status);
    std::string line(1, '\n');
    line.append(5 - number.size(), ' ');
    line += number;
    line += "  ";
    EXPECT_NE(section.find(line), std::string::npos) << section;
  }
  EXPECT_NE(section.find("4  when --verify found a worker's result wrong"), std::string::npos);
}

// The help must not advertise an option the parser refuses, and must fit a terminal.
TEST(CliOptionsTest, UsageListsOnlyAcceptedOptionsAndFitsATerminal) {
  const std::string usage = CliUsage();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');

  // Every word like "-x" or "--name" after a space, comma or bracket, up to "=", a digit or
  // punctuation.
  int advertised = 0;
  for (std::size_t i = 1; i + 1 < usage.size(); ++i) {
    const bool startsWord = usage[i - 1] == ' ' || usage[i - 1] == ',' || usage[i - 1] == '(';
    if (!startsWord || usage[i] != '-' || usage[i + 1] == ' ') {
      continue;
    }
    std::size_t end = i + 1;
    while (end < usage.size() &&
           (std::isalpha(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) {
      ++end;
    }
    const std::string option = usage.substr(i, end - i);
    SCOPED_TRACE(option);
    const std::string error = ParseCliOptions({option, "1"}).error;
    EXPECT_EQ(error.find("unrecognized"), std::string::npos) << error;
    EXPECT_EQ(error.find("invalid option"), std::string::npos) << error;
    ++advertised;
  }
  EXPECT_GE(advertised, 19);  // thirteen long forms, six short ones

  std::size_t lineStart = 0;
  for (std::size_t end = usage.find('\n'); end != std::string::npos;
       lineStart = end + 1, end = usage.find('\n', lineStart)) {
    EXPECT_LT(end - lineStart, 80u) << usage.substr(lineStart, end - lineStart);
  }
}

}  // namespace
