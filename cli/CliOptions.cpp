#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "app/TestSettings.h"
#include "platform/system/CpuList.h"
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
  copies,
  scaling,
  cpus,
  place,
  duration,
  verify,
  help,
  version
};

// One row per option: its names, the name of its value in the help (none: it takes no value)
// and its help text. The parser and --help both read this table, so the help never lists an
// option the parser refuses or misses one it accepts; the rows are in the help's order. In the
// help text '\n' starts a continuation line and {max-fib-n} and {exit-slower} stand for the
// numbers the program uses.
struct TOptionSpec {
  char shortName;  // 0: long form only
  const char* longName;
  const char* valueName;  // nullptr: takes no value
  TOptionId id;
  const char* help;

  bool TakesValue() const { return valueName != nullptr; }
};

constexpr TOptionSpec kOptions[] = {
    {'i', "iterations", "N", TOptionId::iterations, "run the test N times (default 1)"},
    {'n', "fib-n", "N", TOptionId::fibN,
     "the Fibonacci argument n, at most {max-fib-n} (default 46;\n"
     "only n = 46 is scored; an n below 1 runs as 1)"},
    {'w', "workloads", "LIST", TOptionId::workloads,
     "pi, fib, both, or a comma list such as pi,fib\n(default both)"},
    {0, "json", "FILE", TOptionId::json,
     "also write the results as JSON to FILE\n('-': standard output)"},
    {'q', "quiet", nullptr, TOptionId::quiet,
     "write no result lines to standard output (with\n"
     "--compare, no table; with --history, no listing)"},
    {0, "warmup", "N", TOptionId::warmup, "run N iterations first, left out of every figure"},
    {0, "copies", "N", TOptionId::copies,
     "run N workers of each workload at once in each\n"
     "iteration; all: one per usable processor, split\n"
     "between the workloads (default 1)"},
    {0, "scaling", nullptr, TOptionId::scaling,
     "run one test per copy count, 1, 2, 4, ... up to all,\n"
     "and show how the time of one worker scales"},
    {0, "cpus", "LIST", TOptionId::cpus,
     "pin the workers in turn to these processors, in\n"
     "taskset's syntax (0-3,8 or 0-7:2)"},
    {0, "place", "CLASS", TOptionId::place,
     "performance or efficiency: pin the workers to the\n"
     "fastest or the slowest class of core"},
    {0, "duration", "TIME", TOptionId::duration,
     "repeat iterations until TIME is up: 90s, 10m, 2h\n"
     "(seconds without a unit)"},
    {0, "verify", nullptr, TOptionId::verify,
     "check each worker's result; a wrong one ends the\n"
     "run with status {exit-computation}"},
    {0, "baseline", "FILE", TOptionId::baseline, "compare the times with an earlier JSON report"},
    {0, "fail-if-slower", "PCT", TOptionId::failIfSlower,
     "with --baseline: exit with status {exit-slower} when a\n"
     "workload is significantly slower by more than PCT %"},
    {0, "export-csv", "FILE", TOptionId::exportCsv, "also write the results as CSV to FILE"},
    {0, "export-markdown", "FILE", TOptionId::exportMarkdown,
     "also write the results as Markdown tables\n('-' for either: standard output)"},
    {0, "export-html", "FILE", TOptionId::exportHtml,
     "also write a page with the results and charts\n('-': standard output)"},
    {0, "export-prometheus", "FILE", TOptionId::exportPrometheus,
     "also write the results in Prometheus's text\n"
     "format, for node_exporter's textfile collector"},
    {0, "export-github-benchmark", "FILE", TOptionId::exportGithubBenchmark,
     "also write the median times as\n"
     "github-action-benchmark's customSmallerIsBetter JSON"},
    {0, "export-junit", "FILE", TOptionId::exportJunit,
     "with --fail-if-slower: also write its verdicts as a\n"
     "JUnit XML report, a test case per workload\n"
     "('-' for these three: standard output)"},
    {0, "no-warnings", nullptr, TOptionId::noWarnings,
     "write warnings into the JSON report only, not to\nstandard error"},
    {0, "compare", nullptr, TOptionId::compare,
     "run nothing: set the JSON reports named after the\n"
     "options side by side, the first as the reference"},
    {0, "history", nullptr, TOptionId::history,
     "run nothing: list the saved runs and each machine's\ntrend"},
    {0, "no-history", nullptr, TOptionId::noHistory, "do not save this run in the history"},
    {'h', "help", nullptr, TOptionId::help, "display this help and exit"},
    {'V', "version", nullptr, TOptionId::version, "output version information and exit"},
};

// What each exit status means, in the order --help lists them.
struct TExitStatusSpec {
  TExitStatus status;
  const char* meaning;
};

constexpr TExitStatusSpec kExitStatuses[] = {
    {kExitSuccess, "when the test ran to its end and everything was written"},
    {kExitFailedRun,
     "after an error in the test, or when output was lost (standard output could not be "
     "written, or its reader went away; the test still runs to its end and the JSON file is "
     "still written)"},
    {kExitUsage,
     "for a bad command line, a JSON or export file that cannot be written, or a baseline or "
     "report that cannot be used"},
    {kExitSlowerThanBaseline, "when --fail-if-slower judged the run too slow"},
    {kExitComputationError, "when --verify found a worker's result wrong"},
    {kExitInterrupted, "when interrupted (Ctrl-C, or a termination request)"},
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
    case TOptionId::copies:
    case TOptionId::scaling:
    case TOptionId::cpus:
    case TOptionId::place:
    case TOptionId::duration:
    case TOptionId::verify:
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
    // A sweep of copy counts chooses its own; a run for a time chooses its iterations.
    if (options.scaling && options.copies) {
      throw TUsageError{"option '--scaling' cannot be used with '--copies'"};
    }
    // A scaling run compares with its baseline count by count, from medians, with no test of
    // significance to gate on: a gate that never failed would pass every slower run.
    if (options.scaling && options.failIfSlowerPercent >= 0.0) {
      throw TUsageError{"option '--scaling' cannot be used with '--fail-if-slower'"};
    }
    if (options.scaling && options.durationSeconds) {
      throw TUsageError{"option '--scaling' cannot be used with '--duration'"};
    }
    if (options.durationSeconds && iterationsText_) {
      throw TUsageError{"option '--duration' cannot be used with '--iterations'"};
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
      return Apply(*spec, written, spec->TakesValue() ? NextValue(written) : std::string());
    }
    if (!spec->TakesValue()) {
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
      if (spec->TakesValue()) {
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
      case TOptionId::copies:
        options.copies = Checked(ParseCopies(value, error_));
        break;
      case TOptionId::scaling:
        options.scaling = true;
        break;
      case TOptionId::cpus: {
        const plat::TCpuList list = plat::ParseCpuList(value);
        if (!list.error.empty() || list.processors.empty()) {
          // The same words as when the processors are checked against the usable ones.
          Checked(ParseCpusOption(value, {}, error_));
        }
        options.cpus = value;
        break;
      }
      case TOptionId::place:
        options.place = Checked(ParsePlace(value, error_));
        break;
      case TOptionId::duration:
        options.durationSeconds = Checked(ParseDuration(value, error_));
        break;
      case TOptionId::verify:
        options.verify = true;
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

  // The value a placement parser read; its refusal, which names the option, as a usage error.
  template <class T>
  T Checked(std::optional<T> parsed) {
    if (!parsed) {
      throw TUsageError{error_};
    }
    return std::move(*parsed);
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
  std::string error_;  // a placement parser's refusal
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
    // terminal through the message. A refusal that lists the valid values has a line for each,
    // each shown on its own.
    std::size_t start = 0;
    for (std::size_t end = error.line.find('\n');; end = error.line.find('\n', start)) {
      result.error += FittedText(error.line.substr(start, end - start), kMessageColumns);
      result.error += '\n';
      if (end == std::string::npos) {
        break;
      }
      start = end + 1;
    }
    result.error += "Try '";
    result.error += kCliProgramName;
    result.error += " --help' for more information.";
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

namespace {

// The column where the options' help starts, and the width the help's paragraphs fill.
constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kHelpWidth = 74;

// `text` with its {name}s replaced by the numbers they stand for.
std::string ExpandHelp(std::string text) {
  const std::pair<const char*, std::string> names[] = {
      {"{max-fib-n}", plat::IntToStr(workloads::kMaxFibN)},
      {"{exit-slower}", std::to_string(kExitSlowerThanBaseline)},
      {"{exit-computation}", std::to_string(kExitComputationError)},
  };
  for (const auto& [name, value] : names) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, std::strlen(name), value);
      at += value.size();
    }
  }
  return text;
}

// "  -i, --iterations=N    run the test N times (default 1)", continuation lines under the
// first; a name too long for the column leaves two spaces before the help.
std::string OptionHelp(const TOptionSpec& spec) {
  std::string names = spec.shortName != 0 ? std::string("  -") + spec.shortName + ", " : "      ";
  names += "--";
  names += spec.longName;
  if (spec.TakesValue()) {
    names += '=';
    names += spec.valueName;
  }
  names += names.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - names.size(), ' ') : "  ";
  const std::string help = ExpandHelp(spec.help);
  std::string text;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = help.find('\n', start);
    text += start == 0 ? names : std::string(kHelpColumn, ' ');
    text += help.substr(start, end - start);
    text += '\n';
    if (end == std::string::npos) {
      return text;
    }
    start = end + 1;
  }
}

// `text` broken at spaces into lines of at most kHelpWidth characters, each line after the
// first indented by `indent` spaces.
std::string Wrapped(const std::string& text, std::size_t indent) {
  std::string wrapped;
  std::size_t lineLength = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::size_t word = end - start;
    if (lineLength > indent && lineLength + 1 + word > kHelpWidth) {
      wrapped += '\n';
      wrapped.append(indent, ' ');
      lineLength = indent;
    } else if (start > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped.append(text, start, word);
    lineLength += word;
    start = end + 1;
  }
  return wrapped + '\n';
}

// "Exit status:", then each status with its meaning.
std::string ExitStatusHelp() {
  std::string text = "Exit status:\n";
  for (const TExitStatusSpec& exit : kExitStatuses) {
    std::string status = std::to_string(static_cast<int>(exit.status));
    std::string line = std::string(5 - status.size(), ' ');
    line += status;
    line += "  ";
    line += exit.meaning;
    text += Wrapped(line, 7);
  }
  return text;
}

}  // namespace

std::string CliUsage() {
  std::string usage = "Usage: ";
  usage += kCliProgramName;
  usage += " [OPTION]...\n  or:  ";
  usage += kCliProgramName;
  usage += " --compare [OPTION]... REPORT...\n  or:  ";
  usage += kCliProgramName;
  usage +=
      " --history [-q] [--export-html=FILE]\n"
      "Run the threads benchmark in the console: 15,000 digits of Pi and a naive\n"
      "recursive Fibonacci, each on a thread of its own, timed and scored against a\n"
      "reference machine.\n"
      "\n";
  for (const TOptionSpec& spec : kOptions) {
    usage += OptionHelp(spec);
  }
  usage +=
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
      "\n";
  usage += ExitStatusHelp();
  return usage;
}
