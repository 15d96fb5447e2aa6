#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "app/TestSettings.h"
#include "platform/system/SysUtils.h"
#include "reports/TerminalText.h"
#include "workloads/FibLimits.h"

namespace {

enum class TOptionId {
  iterations,
  fibN,
  workloads,
  json,
  quiet,
  warmup,
  baseline,
  failIfSlower,
  exportCsv,
  exportMarkdown,
  compare,
  noWarnings,
  exportHtml,
  history,
  noHistory,
  exportPrometheus,
  exportGithubBenchmark,
  exportJunit,
  help,
  version
};

struct TOptionSpec {
  char shortName;  // 0: long form only
  const char* longName;
  bool takesValue;
  TOptionId id;
};

constexpr TOptionSpec kOptions[] = {
    {'i', "iterations", true, TOptionId::iterations},
    {'n', "fib-n", true, TOptionId::fibN},
    {'w', "workloads", true, TOptionId::workloads},
    {0, "json", true, TOptionId::json},
    {'q', "quiet", false, TOptionId::quiet},
    {'h', "help", false, TOptionId::help},
    {'V', "version", false, TOptionId::version},
    {0, "warmup", true, TOptionId::warmup},
    {0, "baseline", true, TOptionId::baseline},
    {0, "fail-if-slower", true, TOptionId::failIfSlower},
    {0, "export-csv", true, TOptionId::exportCsv},
    {0, "export-markdown", true, TOptionId::exportMarkdown},
    {0, "compare", false, TOptionId::compare},
    {0, "no-warnings", false, TOptionId::noWarnings},
    {0, "export-html", true, TOptionId::exportHtml},
    {0, "history", false, TOptionId::history},
    {0, "no-history", false, TOptionId::noHistory},
    {0, "export-prometheus", true, TOptionId::exportPrometheus},
    {0, "export-github-benchmark", true, TOptionId::exportGithubBenchmark},
    {0, "export-junit", true, TOptionId::exportJunit},
};

// Options that only a run uses: refused with --compare, which runs nothing.
bool RunOnly(TOptionId id) {
  switch (id) {
    case TOptionId::iterations:
    case TOptionId::fibN:
    case TOptionId::workloads:
    case TOptionId::json:
    case TOptionId::warmup:
    case TOptionId::baseline:
    case TOptionId::failIfSlower:
    case TOptionId::noWarnings:
    case TOptionId::noHistory:
    case TOptionId::exportPrometheus:
    case TOptionId::exportGithubBenchmark:
    case TOptionId::exportJunit:
      return true;
    default:
      return false;
  }
}

// The tables a run or a comparison exports; a listing of the history has only its page.
bool ExportsTables(TOptionId id) {
  return id == TOptionId::exportCsv || id == TOptionId::exportMarkdown;
}

const TOptionSpec* FindShort(char name) {
  for (const TOptionSpec& spec : kOptions) {
    if (spec.shortName != 0 && spec.shortName == name) {
      return &spec;
    }
  }
  return nullptr;
}

const TOptionSpec* FindLong(const std::string& name) {
  for (const TOptionSpec& spec : kOptions) {
    if (name == spec.longName) {
      return &spec;
    }
  }
  return nullptr;
}

// A command line that does not follow the grammar; the text names the offending option.
struct TUsageError {
  std::string line;
};

class TParser {
 public:
  explicit TParser(const std::vector<std::string>& arguments) : arguments_(arguments) {
    for (const std::string& argument : arguments_) {
      if (argument == "--") {
        break;
      }
      comparing_ = comparing_ || argument == "--compare";
      listing_ = listing_ || argument == "--history";
    }
  }

  // Reads the whole line; false when --help or --version ended it early. Throws TUsageError.
  bool Parse() {
    bool optionsEnded = false;
    while (next_ < arguments_.size()) {
      const std::string& argument = arguments_[next_++];
      if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
        if (!comparing_) {
          throw TUsageError{"unexpected argument '" + argument + "'"};
        }
        options.compareReports.push_back(argument);
        continue;
      }
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument[1] == '-') {
        if (!ParseLong(argument)) {
          return false;
        }
      } else if (!ParseShortGroup(argument)) {
        return false;
      }
    }
    return true;
  }

  // Throws TUsageError for options that need another, then the window's errors
  // (plat::Exception) in the order the window raises them.
  void CheckValues() {
    if (options.listHistory) {
      return;  // nothing runs
    }
    if (options.compare) {
      if (options.compareReports.empty()) {
        throw TUsageError{"option '--compare' requires at least one report"};
      }
      // Standard input is read to its end once: a second '-' would find nothing, or a pipe
      // already drained, and be refused as a broken report after the first was read.
      if (std::count(options.compareReports.begin(), options.compareReports.end(), "-") > 1) {
        throw TUsageError{"option '--compare' can read standard input ('-') only once"};
      }
      return;  // nothing runs, so nothing else to check
    }
    // The JUnit report is the gate's verdicts: without the gate it would have nothing to say.
    if (!options.junitPath.empty() && options.failIfSlowerPercent < 0.0) {
      throw TUsageError{"option '--export-junit' requires '--fail-if-slower' and '--baseline'"};
    }
    if (options.failIfSlowerPercent >= 0.0 && options.baselinePath.empty()) {
      throw TUsageError{"option '--fail-if-slower' requires '--baseline'"};
    }
    if (iterationsText_) {
      options.iterations = plat::StrToInt(*iterationsText_);
    }
    const std::int32_t workloadCount = (options.runPi ? 1 : 0) + (options.runFib ? 1 : 0);
    if (const auto refusal = RefuseTestSettings(options.iterations, workloadCount)) {
      throw plat::Exception(*refusal);
    }
    const std::int32_t mostIterations = MostIterations(workloadCount);
    if (options.warmup > mostIterations - options.iterations) {
      throw TUsageError{"option '--warmup': " + std::to_string(options.warmup) + " warm-up and " +
                        std::to_string(options.iterations) + " measured iterations are more than " +
                        std::to_string(mostIterations)};
    }
    // The window converts n even when the Fibonacci workload is not selected.
    const std::int32_t n = plat::StrToInt(options.fibN);
    if (options.runFib) {
      workloads::CheckFibN(n);
    }
  }

  TCliOptions options;

 private:
  // "--name", "--name=value" or "--name value".
  bool ParseLong(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    const TOptionSpec* spec = FindLong(name);
    if (spec == nullptr) {
      throw TUsageError{"unrecognized option '" + argument + "'"};
    }
    const std::string written = "--" + name;
    if (equals == std::string::npos) {
      return Apply(*spec, written, spec->takesValue ? NextValue(written) : std::string());
    }
    if (!spec->takesValue) {
      throw TUsageError{"option '" + written + "' doesn't allow a value"};
    }
    return Apply(*spec, written, argument.substr(equals + 1));
  }

  // "-x", a bundle of flags "-qV", and a value either attached ("-i5", "-qi5") or next.
  bool ParseShortGroup(const std::string& argument) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const TOptionSpec* spec = FindShort(argument[i]);
      if (spec == nullptr) {
        throw TUsageError{std::string("invalid option -- '") + argument[i] + "'"};
      }
      const std::string written = std::string("-") + argument[i];
      if (spec->takesValue) {
        const std::string attached = argument.substr(i + 1);
        return Apply(*spec, written, attached.empty() ? NextValue(written) : attached);
      }
      if (!Apply(*spec, written, std::string())) {
        return false;
      }
    }
    return true;
  }

  // The next argument, whatever it looks like: "-i -5" gives the iteration count "-5".
  std::string NextValue(const std::string& written) {
    if (next_ == arguments_.size()) {
      throw TUsageError{"option '" + written + "' requires a value"};
    }
    return arguments_[next_++];
  }

  // False when the option ends the parse.
  bool Apply(const TOptionSpec& spec, const std::string& written, const std::string& value) {
    if (comparing_ && RunOnly(spec.id)) {
      throw TUsageError{"option '" + written + "' cannot be used with '--compare'"};
    }
    // The history is listed, not run: only its HTML page may go with it.
    if (listing_ && (RunOnly(spec.id) || ExportsTables(spec.id) || spec.id == TOptionId::compare)) {
      throw TUsageError{"option '" + written + "' cannot be used with '--history'"};
    }
    switch (spec.id) {
      case TOptionId::iterations:
        iterationsText_ = value;
        break;
      case TOptionId::fibN:
        options.fibN = value;
        break;
      case TOptionId::workloads:
        SetWorkloads(written, value);
        break;
      case TOptionId::json:
        if (value.empty()) {
          throw TUsageError{"option '" + written + "' requires a file name ('-': standard output)"};
        }
        options.jsonPath = value;
        break;
      case TOptionId::quiet:
        options.quiet = true;
        break;
      case TOptionId::warmup:
        options.warmup = WarmupCount(written, value);
        break;
      case TOptionId::baseline:
        options.baselinePath = FileName(written, value);
        break;
      case TOptionId::failIfSlower:
        options.failIfSlowerPercent = Percentage(written, value);
        break;
      case TOptionId::exportCsv:
        options.csvPath = FileName(written, value);
        break;
      case TOptionId::exportMarkdown:
        options.markdownPath = FileName(written, value);
        break;
      case TOptionId::compare:
        options.compare = true;
        break;
      case TOptionId::noWarnings:
        options.noWarnings = true;
        break;
      case TOptionId::exportHtml:
        options.htmlPath = FileName(written, value);
        break;
      case TOptionId::history:
        options.listHistory = true;
        break;
      case TOptionId::noHistory:
        options.noHistory = true;
        break;
      case TOptionId::exportPrometheus:
        options.prometheusPath = FileName(written, value);
        break;
      case TOptionId::exportGithubBenchmark:
        options.githubBenchmarkPath = FileName(written, value);
        break;
      case TOptionId::exportJunit:
        options.junitPath = FileName(written, value);
        break;
      case TOptionId::help:
        options.showHelp = true;
        return false;
      case TOptionId::version:
        options.showVersion = true;
        return false;
    }
    return true;
  }

  static std::string FileName(const std::string& written, const std::string& value) {
    if (value.empty()) {
      throw TUsageError{"option '" + written + "' requires a file name"};
    }
    return value;
  }

  // A whole number of iterations, at least 0, in the forms the iteration count takes.
  static std::int32_t WarmupCount(const std::string& written, const std::string& value) {
    std::int32_t count = -1;
    try {
      count = plat::StrToInt(value);
    } catch (const plat::Exception&) {
    }
    if (count < 0) {
      throw TUsageError{"invalid warm-up count '" + value + "' for option '" + written + "'"};
    }
    return count;
  }

  // A percentage such as 5 or 2.5, read the same under every locale.
  static double Percentage(const std::string& written, const std::string& value) {
    double percent = -1.0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, percent);
    if (value.empty() || error != std::errc() || stop != end || !(percent >= 0.0) ||
        !std::isfinite(percent)) {
      throw TUsageError{"invalid percentage '" + value + "' for option '" + written +
                        "' (a number of at least 0, such as 5 or 2.5)"};
    }
    return percent;
  }

  // An empty list selects nothing, which the value check then refuses with the window's
  // message; an empty item inside a list is a typo.
  void SetWorkloads(const std::string& written, const std::string& list) {
    std::array<bool, kWorkloads.size()> chosen{};
    if (!list.empty()) {
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma - start);
        if (const std::optional<TWorkload> workload = WorkloadFromKey(item)) {
          chosen[static_cast<std::size_t>(*workload)] = true;
        } else if (item == "both") {
          chosen.fill(true);
        } else {
          throw TUsageError{"invalid workload '" + item + "' for option '" + written +
                            "' (valid: pi, fib, both, or a comma list)"};
        }
        if (comma == std::string::npos) {
          break;
        }
        start = comma + 1;
      }
    }
    options.runPi = chosen[static_cast<std::size_t>(TWorkload::wlPi)];
    options.runFib = chosen[static_cast<std::size_t>(TWorkload::wlFib)];
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  std::optional<std::string> iterationsText_;
  bool comparing_ = false;
  bool listing_ = false;
};

}  // namespace

TCliParseResult ParseCliOptions(const std::vector<std::string>& arguments) {
  TParser parser(arguments);
  TCliParseResult result;
  try {
    if (parser.Parse()) {
      parser.CheckValues();
    }
  } catch (const TUsageError& error) {
    // The line quotes the arguments as they were given: shown, so that one cannot drive the
    // terminal through the message.
    result.error = FittedText(error.line, kMessageColumns) + "\nTry '" + kCliProgramName +
                   " --help' for more information.";
  } catch (const plat::Exception& error) {
    result.error = plat::ErrorReportText(error.Message);
  }
  result.options = parser.options;
  return result;
}

std::vector<TWorkload> ChosenWorkloads(const TCliOptions& options) {
  std::vector<TWorkload> chosen;
  for (const TWorkload workload : kWorkloads) {
    if (workload == TWorkload::wlPi ? options.runPi : options.runFib) {
      chosen.push_back(workload);
    }
  }
  return chosen;
}

std::string CliUsage() {
  return std::string("Usage: ") + kCliProgramName + " [OPTION]...\n" + "  or:  " + kCliProgramName +
         " --compare [OPTION]... REPORT...\n" + "  or:  " + kCliProgramName +
         " --history [-q] [--export-html=FILE]\n"
         "Run the threads benchmark in the console: 15,000 digits of Pi and a naive\n"
         "recursive Fibonacci, each on a thread of its own, timed and scored against a\n"
         "reference machine.\n"
         "\n"
         "  -i, --iterations=N    run the test N times (default 1)\n"
         "  -n, --fib-n=N         the Fibonacci argument n, at most " +
         plat::IntToStr(workloads::kMaxFibN) +
         " (default 46;\n"
         "                        only n = 46 is scored; an n below 1 runs as 1)\n"
         "  -w, --workloads=LIST  pi, fib, both, or a comma list such as pi,fib\n"
         "                        (default both)\n"
         "      --json=FILE       also write the results as JSON to FILE\n"
         "                        ('-': standard output)\n"
         "  -q, --quiet           write no result lines to standard output (with\n"
         "                        --compare, no table; with --history, no listing)\n"
         "      --warmup=N        run N iterations first, left out of every figure\n"
         "      --baseline=FILE   compare the times with an earlier JSON report\n"
         "      --fail-if-slower=PCT  with --baseline: exit with status " +
         std::to_string(kExitSlowerThanBaseline) +
         " when a\n"
         "                        workload is significantly slower by more than PCT %\n"
         "      --export-csv=FILE       also write the results as CSV to FILE\n"
         "      --export-markdown=FILE  also write the results as Markdown tables\n"
         "                        ('-' for either: standard output)\n"
         "      --export-html=FILE  also write a page with the results and charts\n"
         "                        ('-': standard output)\n"
         "      --export-prometheus=FILE  also write the results in Prometheus's text\n"
         "                        format, for node_exporter's textfile collector\n"
         "      --export-github-benchmark=FILE  also write the median times as\n"
         "                        github-action-benchmark's customSmallerIsBetter JSON\n"
         "      --export-junit=FILE  with --fail-if-slower: also write its verdicts as a\n"
         "                        JUnit XML report, a test case per workload\n"
         "                        ('-' for these three: standard output)\n"
         "      --no-warnings     write warnings into the JSON report only, not to\n"
         "                        standard error\n"
         "      --compare         run nothing: set the JSON reports named after the\n"
         "                        options side by side, the first as the reference\n"
         "      --history         run nothing: list the saved runs and each machine's\n"
         "                        trend\n"
         "      --no-history      do not save this run in the history\n"
         "  -h, --help            display this help and exit\n"
         "  -V, --version         output version information and exit\n"
         "\n"
         "N may be decimal or hexadecimal ($2E, x2E or 0x2E), after leading spaces\n"
         "and a sign. Short options may be bundled (-qi3); a value may follow its\n"
         "option in the next argument or be attached (-i3, --iterations=3). \"--\"\n"
         "ends the options; no other arguments are accepted.\n"
         "\n"
         "Every complete run is saved in the user's history: on Linux under\n"
         "$XDG_DATA_HOME (~/.local/share), on Windows under %LOCALAPPDATA%.\n"
         "Wherever a report is named (--baseline, --compare), @last, @-N (N runs\n"
         "before the last) and @ID (from --history) name a saved run.\n"
         "\n"
         "Exit status: 0 when the test ran to its end and everything was written;\n"
         "1 after an error in the test, or when output was lost (standard output\n"
         "could not be written, or its reader went away; the test still runs to\n"
         "its end and the JSON file is still written); 2 for a bad command line,\n"
         "a JSON or export file that cannot be written, or a baseline or report\n"
         "that cannot be used; " +
         std::to_string(kExitSlowerThanBaseline) +
         " when --fail-if-slower judged the run too slow;\n"
         "130 when interrupted (Ctrl-C, or a termination request).\n";
}
