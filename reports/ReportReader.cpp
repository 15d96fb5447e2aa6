#include "reports/ReportReader.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/Scoring.h"
#include "platform/system/InputFile.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProgramFacts.h"
#include "stats/Summary.h"
#include "workloads/FibLimits.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kProgramName = kProductName;

// More than any report holds (a million iterations make about 120 MB), so that `/dev/zero`
// behind a pipe or a runaway file cannot take all the memory.
constexpr std::size_t kMaxReportBytes = std::size_t{256} << 20;
// A report is five levels deep; see TReportBuilder::Open.
constexpr int kMaxDepth = 16;
// The plausible range of a time in seconds, so that the ratios and variances of a comparison
// stay finite: from a nanosecond to about thirty years.
constexpr double kShortestTime = 1e-9;
constexpr double kLongestTime = 1e9;
// Scores are a few thousand; a billion is far beyond any machine.
constexpr double kLargestScore = 1e12;

// nlohmann's message without its "[json.exception.parse_error.101] " prefix, cut short: the
// text a hostile document makes it quote has no length limit.
std::string ParserMessage(const nlohmann::json::exception& error) {
  std::string what = error.what();
  const std::size_t prefix = what.find("] ");
  if (what.rfind("[json.exception.", 0) == 0 && prefix != std::string::npos) {
    what.erase(0, prefix + 2);
  }
  constexpr std::size_t kLongest = 160;
  return what.size() > kLongest ? what.substr(0, kLongest) + "..." : what;
}

// A value for a message: short, and whatever its content one line of valid text.
std::string Shown(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr std::size_t kLongest = 40;
  return text.size() > kLongest ? text.substr(0, kLongest) + "..." : text;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw EReportRefused("'" + path + "': " + reason);
}

// The member at `where` (a dotted path, for the message) of the expected kind.
const Json& Member(const Json& object, const char* name, Json::value_t kind,
                   const std::string& where, const std::string& path) {
  const auto found = object.find(name);
  const bool numeric = kind == Json::value_t::number_float;
  if (found == object.end() || (numeric ? !found->is_number() : found->type() != kind)) {
    Refuse(path, "malformed report: '" + where + "' is missing or not " +
                     (numeric                                  ? "a number"
                      : kind == Json::value_t::object          ? "an object"
                      : kind == Json::value_t::array           ? "an array"
                      : kind == Json::value_t::number_unsigned ? "a whole number"
                                                               : "a string"));
  }
  return *found;
}

std::int32_t WholeNumber(const Json& object, const char* name, std::int32_t highest,
                         const std::string& where, const std::string& path) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) {
    Refuse(path, "malformed report: '" + where + "' is missing or not a whole number");
  }
  // Compared as the unsigned or signed 64-bit number it was read as, before any narrowing:
  // 2^32 + 2 must not pass as 2.
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::uint64_t(highest)) {
    Refuse(path, "malformed report: '" + where + "' is out of range (" + Shown(*found) + ")");
  }
  return static_cast<std::int32_t>(found->get<std::uint64_t>());
}

// The number at `where`, from 0 to `highest`: a comparison computes nonsense from a negative
// time and infinities from an absurd one.
double Number(const Json& object, const char* name, double highest, const std::string& where,
              const std::string& path) {
  const Json& number = Member(object, name, Json::value_t::number_float, where, path);
  const double value = number.get<double>();
  if (value < 0.0) {
    Refuse(path, "malformed report: '" + where + "' is negative");
  }
  if (!(value <= highest)) {
    Refuse(path, "malformed report: '" + where + "' is out of range (" + Shown(number) + ")");
  }
  return value;
}

std::string OptionalText(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The times of one workload: from the summary, whose count, mean and standard deviation are
// exact over any number of iterations, or else from the iterations themselves.
TReportWorkload ReadWorkload(const Json& document, TWorkload which, std::int32_t argument,
                             const std::string& path) {
  const std::string key = WorkloadKey(which);
  TReportWorkload workload{which, argument, {0, 0.0L, 0.0L}, std::nullopt};
  const Json* summary = nullptr;
  if (const auto all = document.find("summary"); all != document.end() && all->is_object()) {
    if (const auto entry = all->find(key); entry != all->end() && entry->is_object()) {
      summary = &*entry;
    }
  }
  if (summary != nullptr) {
    const std::string where = "summary." + key + ".seconds";
    const Json& seconds = Member(*summary, "seconds", Json::value_t::object, where, path);
    workload.seconds.count =
        static_cast<std::size_t>(WholeNumber(seconds, "count", INT32_MAX, where + ".count", path));
    // A mean of 0 is no completed time, refused below with that reason.
    workload.seconds.mean = Number(seconds, "mean", kLongestTime, where + ".mean", path);
    workload.seconds.standardDeviation =
        Number(seconds, "standard_deviation", kLongestTime, where + ".standard_deviation", path);
    if (const auto score = summary->find("score"); score != summary->end() && score->is_object()) {
      if (const auto mean = score->find("mean"); mean != score->end() && mean->is_number()) {
        workload.meanScore =
            Number(*score, "mean", kLargestScore, "summary." + key + ".score.mean", path);
      }
    }
  } else {
    std::vector<long double> seconds;
    std::vector<long double> scores;
    bool allScored = true;
    for (const Json& iteration :
         Member(document, "iterations", Json::value_t::array, "iterations", path)) {
      const Json& workers =
          Member(iteration, "workers", Json::value_t::array, "iterations[].workers", path);
      for (const Json& worker : workers) {
        if (OptionalText(worker, "workload") != key) {
          continue;
        }
        seconds.push_back(
            Number(worker, "seconds", kLongestTime, "iterations[].workers[].seconds", path));
        const auto score = worker.find("score");
        if (score != worker.end() && score->is_number()) {
          scores.push_back(
              Number(worker, "score", kLargestScore, "iterations[].workers[].score", path));
        } else {
          allScored = false;
        }
      }
    }
    const TSummary s = Summarize(seconds);
    workload.seconds = {s.count, s.mean, s.standardDeviation};
    if (allScored && !scores.empty()) {
      workload.meanScore = Summarize(scores).mean;
    }
  }
  if (workload.seconds.count == 0 || !(workload.seconds.mean > 0.0L)) {
    Refuse(path, "the report holds no completed time for " + WorkloadLabel(which, argument));
  }
  if (workload.seconds.mean < kShortestTime) {
    Refuse(path, "malformed report: the mean time of " + WorkloadLabel(which, argument) +
                     " is below a nanosecond");
  }
  return workload;
}

// Builds the parts of a report that reading it needs, and only those: a listing of thousands
// of saved runs spent most of its time building and freeing the members no one reads (the
// iterations, the warnings, the clock's samples, the machine's facts). Everything is still
// parsed, so a document that is not JSON, or nested too deep anywhere, is refused as before.
class TReportBuilder {
 public:
  struct TTooDeep {};
  struct TInterrupted {};

  TReportBuilder(Json& root, bool withIterations) : root_(root), withIterations_(withIterations) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(Json::number_integer_t value) { return Value(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(value); }
  bool string(Json::string_t& value) { return Value(std::move(value)); }
  bool binary(Json::binary_t&) { return true; }  // JSON text has none
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    Json* object = open_.back();
    if (open_.size() == 1) {
      topMember_ = name;
    }
    member_ = object != nullptr && Kept(name) ? &(*object)[name] : nullptr;
    return true;
  }
  template <class Error>
  bool parse_error(std::size_t, const std::string&, const Error& error) {
    throw error;
  }

 private:
  bool Kept(const std::string& name) const {
    if (open_.size() == 1) {
      return name == "program" || name == "report_format" || name == "version" ||
             name == "timestamp" || name == "system" || name == "interrupted" ||
             name == "options" || name == "summary" || (withIterations_ && name == "iterations");
    }
    if (open_.size() == 2 && topMember_ == "system") {
      return name == "processor_name" || name == "host_name";
    }
    return true;
  }

  // Where the next value goes; none inside a member left out.
  Json* Place() {
    if (open_.empty()) {
      return &root_;
    }
    Json* parent = open_.back();
    if (parent == nullptr) {
      return nullptr;
    }
    if (parent->is_array()) {
      parent->push_back(nullptr);
      return &parent->back();
    }
    return member_;
  }

  // A report of hundreds of megabytes takes seconds to parse: Ctrl-C is heard between its
  // values, not only once it is read.
  static void StopIfInterrupted() {
    if (plat::InterruptRequested()) {
      throw TInterrupted();
    }
  }

  bool Value(Json value) {
    StopIfInterrupted();
    if (Json* at = Place()) {
      *at = std::move(value);
    }
    return true;
  }

  // The parser keeps its own nesting on the heap, but printing or copying a value recurses:
  // a document of a million '[' overflowed the stack.
  bool Open(Json::value_t kind) {
    StopIfInterrupted();
    if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      throw TTooDeep();
    }
    Json* at = Place();
    if (at != nullptr) {
      *at = Json(kind);
    }
    open_.push_back(at);
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  bool withIterations_;
  std::vector<Json*> open_;  // the containers open, innermost last; none when left out
  Json* member_ = nullptr;   // the value of the object's member whose key was read last
  std::string topMember_;
};

Json ParseDocument(const std::string& text, const std::string& path, bool withIterations) {
  Json document;
  try {
    try {
      TReportBuilder builder(document, withIterations);
      Json::sax_parse(text, &builder);
    } catch (const TReportBuilder::TTooDeep&) {
      Refuse(path, "malformed report: nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const TReportBuilder::TInterrupted&) {
      Refuse(path, "reading was interrupted");
    }
  } catch (const Json::parse_error& error) {
    Refuse(path, "malformed report: not JSON (" + ParserMessage(error) + ")");
  } catch (const Json::exception& error) {
    // A number beyond a double's range: 1e400.
    Refuse(path, "malformed report: " + ParserMessage(error));
  }
  return document;
}

// Whether every workload the options name has its summary, so that the iterations are not
// read. When in doubt, no: the whole document is then read again with them.
bool Summarized(const Json& document) {
  const auto options = document.find("options");
  const auto summary = document.find("summary");
  if (!document.is_object() || options == document.end() || !options->is_object() ||
      summary == document.end() || !summary->is_object()) {
    return false;
  }
  const auto workloads = options->find("workloads");
  if (workloads == options->end() || !workloads->is_array()) {
    return false;
  }
  return std::all_of(workloads->begin(), workloads->end(), [&](const Json& workload) {
    if (!workload.is_string()) {
      return false;
    }
    const auto entry = summary->find(workload.get<std::string>());
    return entry != summary->end() && entry->is_object();
  });
}

}  // namespace

TLoadedReport ParseReport(const std::string& text, const std::string& path) {
  Json document = ParseDocument(text, path, false);
  if (!Summarized(document)) {
    document = ParseDocument(text, path, true);  // the times are read from the iterations
  }
  if (!document.is_object() || OptionalText(document, "program") != kProgramName) {
    Refuse(path, std::string("not a report of the ") + kProgramName);
  }

  TLoadedReport report;
  report.path = path;
  report.formatVersion = 1;
  if (const auto format = document.find("report_format"); format != document.end()) {
    if (!format->is_number_integer()) {
      Refuse(path, "malformed report: 'report_format' is not a whole number");
    }
    // Compared before any narrowing, so that 2^32 + 2 is not taken for 2.
    const bool known = format->is_number_unsigned() &&
                       (format->get<std::uint64_t>() == 1 ||
                        format->get<std::uint64_t>() == std::uint64_t{kReportFormatVersion});
    if (!known) {
      Refuse(path, "the report's format version " + Shown(*format) +
                       " differs from this program's (" + std::to_string(kReportFormatVersion) +
                       "); run the benchmark again with this version");
    }
    report.formatVersion = format->get<int>();
  }
  report.programVersion = OptionalText(document, "version");
  report.timestamp = OptionalText(document, "timestamp");
  if (const auto system = document.find("system");
      system != document.end() && system->is_object()) {
    report.processorName = OptionalText(*system, "processor_name");
    report.hostName = OptionalText(*system, "host_name");
  }
  if (const auto interrupted = document.find("interrupted"); interrupted != document.end()) {
    if (!interrupted->is_boolean()) {
      Refuse(path, "malformed report: 'interrupted' is not true or false");
    }
    if (interrupted->get<bool>()) {
      Refuse(path, "the report's test was interrupted: its times are incomplete");
    }
  }

  const Json& options = Member(document, "options", Json::value_t::object, "options", path);
  report.fibN = WholeNumber(options, "fib_n", workloads::kMaxFibN, "options.fib_n", path);
  const Json& workloads =
      Member(options, "workloads", Json::value_t::array, "options.workloads", path);
  for (const Json& workload : workloads) {
    const std::optional<TWorkload> key =
        workload.is_string() ? WorkloadFromKey(workload.get<std::string>()) : std::nullopt;
    if (!key) {
      Refuse(path,
             "malformed report: unknown workload " + Shown(workload) + " in 'options.workloads'");
    }
    const bool repeated = std::any_of(report.workloads.begin(), report.workloads.end(),
                                      [&](const TReportWorkload& w) { return w.workload == *key; });
    if (!repeated) {
      report.workloads.push_back(
          ReadWorkload(document, *key, *key == TWorkload::wlPi ? kPiDigits : report.fibN, path));
    }
  }
  if (report.workloads.empty()) {
    Refuse(path, "malformed report: 'options.workloads' is empty");
  }
  if (const auto summary = document.find("summary");
      summary != document.end() && summary->is_object()) {
    const auto pi = summary->find(WorkloadKey(TWorkload::wlPi));
    if (pi != summary->end() && pi->is_object()) {
      const auto comparable = pi->find("comparable");
      report.scoresComparable =
          comparable == pi->end() || !comparable->is_boolean() || comparable->get<bool>();
    }
  }
  return report;
}

TLoadedReport ReadReport(const std::string& path) {
  std::string text;
  const std::string reason = plat::ReadInputFile(path, kMaxReportBytes, text);
  if (!reason.empty()) {
    Refuse(path, "cannot be read: " + reason);
  }
  return ParseReport(text, path);
}

std::string IncomparableReason(const TLoadedReport& baseline, const TRunShape& run) {
  auto names = [](std::vector<TWorkload> workloads) {
    std::sort(workloads.begin(), workloads.end());  // in report order: pi before fib
    std::string text;
    for (const TWorkload workload : workloads) {
      text += text.empty() ? "" : " and ";
      text += WorkloadKey(workload);
    }
    return text;
  };
  std::vector<TWorkload> baselineKeys;
  for (const TReportWorkload& w : baseline.workloads) {
    baselineKeys.push_back(w.workload);
  }
  if (names(baselineKeys) != names(run.workloads)) {
    return "the baseline ran " + names(baselineKeys) + ", this run " + names(run.workloads) +
           ": a different set of workloads, whose times are not comparable";
  }
  const bool fib = std::find(run.workloads.begin(), run.workloads.end(), TWorkload::wlFib) !=
                   run.workloads.end();
  if (fib && baseline.fibN != run.fibN) {
    return "the baseline ran Fibonacci n = " + std::to_string(baseline.fibN) +
           ", this run n = " + std::to_string(run.fibN) + ": a different Fibonacci n";
  }
  return "";
}
