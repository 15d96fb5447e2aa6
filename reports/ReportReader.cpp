#include "reports/ReportReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Scoring.h"
#include "platform/system/InputFile.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProgramFacts.h"
#include "reports/JsonTextCut.h"
#include "reports/NumberText.h"
#include "stats/Summary.h"
#include "workloads/FibLimits.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kProgramName = kProductName;

// More than any report holds (a million iterations make about 120 MB), so that `/dev/zero`
// behind a pipe or a runaway file cannot take all the memory.
constexpr std::size_t kMaxReportBytes = std::size_t{256} << 20;
// Far more than any text a report holds (a machine's list of processors is the longest) and
// than any table, chart or page shows of one.
constexpr std::size_t kLongestText = std::size_t{64} << 10;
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

// What the iterations say of one workload's workers, gathered while the document is parsed:
// the workers themselves are not kept, or a report of a million iterations would take
// gigabytes, and a listing of thousands of saved runs would spend its time building them.
struct TWorkerTally {
  TRunningStats seconds;
  TRunningStats scores;
  std::size_t unscored = 0;
  std::string problem;          // the first worker's value that cannot be used, for the message
  std::vector<Json> arguments;  // the different arguments met, two at most: one more is wrong
};

// The workers of one iteration as they are parsed.
struct TWorkerFields {
  Json workload;
  Json argument;
  Json seconds;
  Json score;
};

// Builds the parts of a report that reading it needs, and only those: the system's names, the
// options and the summary as a document, and of the iterations only each workload's tally.
// Everything is still parsed, so a document that is not JSON, or nested too deep anywhere, is
// refused whole.
class TReportBuilder {
 public:
  struct TTooDeep {};
  struct TInterrupted {};

  explicit TReportBuilder(Json& root) : root_(root) {}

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
    TLevel& level = levels_.back();
    if (levels_.size() == 1) {
      topMember_ = name;
      iterationsPresent_ = iterationsPresent_ || name == "iterations";
    }
    level.key = name;
    member_ = level.at != nullptr && Kept(name) ? &(*level.at)[name] : nullptr;
    return true;
  }
  template <class Error>
  bool parse_error(std::size_t, const std::string&, const Error& error) {
    throw error;
  }

  // Whether the document has 'iterations', and whether it is an array of objects that each
  // have an array of workers.
  bool IterationsPresent() const { return iterationsPresent_; }
  bool IterationsWellFormed() const { return iterationsPresent_ && iterationsWellFormed_; }
  std::map<std::string, TWorkerTally> TakeTallies() { return std::move(tallies_); }

 private:
  struct TLevel {
    Json* at;  // where the container is built; none when it is left out
    bool array;
    std::string key;  // of the object's member read last
  };

  bool Kept(const std::string& name) const {
    if (levels_.size() == 1) {
      return name == "program" || name == "report_format" || name == "version" ||
             name == "timestamp" || name == "system" || name == "interrupted" || name == "valid" ||
             name == "options" || name == "summary" || name == "scaling";
    }
    if (levels_.size() == 2 && topMember_ == "system") {
      return name == "processor_name" || name == "host_name";
    }
    return true;
  }

  // Where the next value goes; none inside a member left out.
  Json* Place() {
    if (levels_.empty()) {
      return &root_;
    }
    Json* parent = levels_.back().at;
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

  // Inside the top-level 'iterations' array: levels_[1] is that array, [2] an iteration,
  // [3] its workers, [4] a worker.
  bool InIterations() const {
    return levels_.size() >= 2 && topMember_ == "iterations" && levels_[1].array;
  }
  bool InWorkers() const {
    return InIterations() && levels_.size() >= 4 && !levels_[2].array &&
           levels_[2].key == "workers" && levels_[3].array;
  }

  // A value, or a container opened, at the current place within the iterations.
  void Iterations(Json::value_t kind) {
    const bool container = kind == Json::value_t::object || kind == Json::value_t::array;
    if (levels_.size() == 1 && topMember_ == "iterations" && kind != Json::value_t::array) {
      iterationsWellFormed_ = false;
    } else if (!InIterations()) {
      return;
    } else if (levels_.size() == 2) {
      iterationsWellFormed_ = iterationsWellFormed_ && kind == Json::value_t::object;
      workersSeen_ = false;
    } else if (levels_.size() == 3 && !levels_[2].array && levels_[2].key == "workers") {
      workersSeen_ = kind == Json::value_t::array;
    } else if (levels_.size() == 4 && InWorkers()) {
      inWorker_ = kind == Json::value_t::object;
      worker_ = {};
    } else if (levels_.size() == 5 && inWorker_ && container) {
      if (Json* field = WorkerField(levels_[4].key)) {
        *field = Json(kind);  // not a value a worker's field can have
      }
    }
  }

  Json* WorkerField(const std::string& name) {
    return name == "workload"   ? &worker_.workload
           : name == "argument" ? &worker_.argument
           : name == "seconds"  ? &worker_.seconds
           : name == "score"    ? &worker_.score
                                : nullptr;
  }

  // One worker into its workload's tally; a worker of a workload this program does not know
  // is not counted, as it never was.
  void Tally() {
    if (!worker_.workload.is_string() ||
        !WorkloadFromKey(worker_.workload.get<std::string>()).has_value()) {
      return;
    }
    TWorkerTally& tally = tallies_[worker_.workload.get<std::string>()];
    const std::string where = "iterations[].workers[].";
    if (!worker_.seconds.is_number()) {
      Note(tally, "'" + where + "seconds' is missing or not a number");
    } else if (const double value = worker_.seconds.get<double>(); value < 0.0) {
      Note(tally, "'" + where + "seconds' is negative");
    } else if (!(value <= kLongestTime)) {
      Note(tally, "'" + where + "seconds' is out of range (" + Shown(worker_.seconds) + ")");
    } else {
      tally.seconds.Add(value);
    }
    if (!worker_.score.is_number()) {
      ++tally.unscored;  // null: a score only n = 46 has
    } else if (const double value = worker_.score.get<double>(); value < 0.0) {
      Note(tally, "'" + where + "score' is negative");
    } else if (!(value <= kLargestScore)) {
      Note(tally, "'" + where + "score' is out of range (" + Shown(worker_.score) + ")");
    } else {
      tally.scores.Add(value);
    }
    // Reports of every format name each worker's argument; a hand-made one may leave it out.
    if (!worker_.argument.is_null() && tally.arguments.size() < 2 &&
        std::find(tally.arguments.begin(), tally.arguments.end(), worker_.argument) ==
            tally.arguments.end()) {
      tally.arguments.push_back(worker_.argument);
    }
  }

  static void Note(TWorkerTally& tally, const std::string& problem) {
    if (tally.problem.empty()) {
      tally.problem = problem;
    }
  }

  bool Value(Json value) {
    StopIfInterrupted();
    if (levels_.size() == 5 && inWorker_) {
      if (Json* field = WorkerField(levels_[4].key)) {
        *field = value;
      }
    } else {
      Iterations(value.type());
    }
    if (Json* at = Place()) {
      *at = std::move(value);
    }
    return true;
  }

  // The parser keeps its own nesting on the heap, but printing or copying a value recurses:
  // a document of a million '[' overflowed the stack.
  bool Open(Json::value_t kind) {
    StopIfInterrupted();
    if (levels_.size() >= static_cast<std::size_t>(kMaxDepth)) {
      throw TTooDeep();
    }
    Iterations(kind);
    Json* at = Place();
    if (at != nullptr) {
      *at = Json(kind);
    }
    levels_.push_back({at, kind == Json::value_t::array, {}});
    return true;
  }

  bool Close() {
    if (levels_.size() == 5 && inWorker_) {
      Tally();
      inWorker_ = false;
    } else if (levels_.size() == 3 && InIterations() && !levels_[2].array && !workersSeen_) {
      iterationsWellFormed_ = false;  // an iteration without its array of workers
    }
    levels_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<TLevel> levels_;  // the containers open, innermost last
  Json* member_ = nullptr;      // the value of the object's member whose key was read last
  std::string topMember_;
  bool iterationsPresent_ = false;
  bool iterationsWellFormed_ = true;
  bool workersSeen_ = false;
  bool inWorker_ = false;
  TWorkerFields worker_;
  std::map<std::string, TWorkerTally> tallies_;
};

struct TParsedReport {
  Json document;
  bool iterationsPresent = false;
  bool iterationsWellFormed = false;
  std::map<std::string, TWorkerTally> tallies;
};

TParsedReport ParseDocument(const std::string& text, const std::string& path) {
  TParsedReport parsed;
  try {
    try {
      TReportBuilder builder(parsed.document);
      Json::sax_parse(text, &builder);
      parsed.iterationsPresent = builder.IterationsPresent();
      parsed.iterationsWellFormed = builder.IterationsWellFormed();
      parsed.tallies = builder.TakeTallies();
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
  return parsed;
}

// Whether two figures agree as far as a report's numbers carry them: the summary was computed
// from the times before they were written, and a report made by hand rounds its figures. A
// millionth of the mean is far below any difference a comparison could call significant.
constexpr long double kAgreement = 1e-6L;
bool Agree(long double a, long double b, long double scale) {
  return std::fabs(a - b) <= kAgreement * std::max({std::fabs(a), std::fabs(b), scale});
}

// The summary's figures of one workload, each checked against what it must agree with: its
// own minimum and maximum, the number of iterations the options asked for, and the iterations'
// times where the report holds them. A verdict must not rest on a count or a spread that the
// report's own data do not support.
TSampleStats SummaryFigures(const Json& summary, const std::string& key, const TWorkerTally& tally,
                            const std::optional<std::int32_t>& asked, const std::string& path) {
  const std::string where = "summary." + key + ".seconds";
  const Json& seconds = Member(summary, "seconds", Json::value_t::object, where, path);
  TSampleStats figures{0, 0.0L, 0.0L};
  figures.count =
      static_cast<std::size_t>(WholeNumber(seconds, "count", INT32_MAX, where + ".count", path));
  // A mean of 0 is no completed time, refused by the caller with that reason.
  figures.mean = Number(seconds, "mean", kLongestTime, where + ".mean", path);
  figures.standardDeviation =
      Number(seconds, "standard_deviation", kLongestTime, where + ".standard_deviation", path);
  if (figures.count == 0 || figures.mean < kShortestTime) {
    return figures;  // refused by the caller, with its own reason
  }
  std::optional<long double> minimum;
  std::optional<long double> maximum;
  if (seconds.contains("minimum")) {
    minimum = Number(seconds, "minimum", kLongestTime, where + ".minimum", path);
  }
  if (seconds.contains("maximum")) {
    maximum = Number(seconds, "maximum", kLongestTime, where + ".maximum", path);
  }
  if (minimum && maximum && *minimum > *maximum) {
    Refuse(path, "malformed report: '" + where + ".minimum' (" + PlainNumber(*minimum) +
                     ") is above '" + where + ".maximum' (" + PlainNumber(*maximum) + ")");
  }

  // Where the report holds the times, the figures must be theirs.
  const TSummary measured = tally.seconds.Summary();
  if (measured.count > 0) {
    if (figures.count != measured.count) {
      Refuse(path, "malformed report: '" + where + ".count' is " + std::to_string(figures.count) +
                       ", but the report's iterations hold " + std::to_string(measured.count) +
                       " times of " + key);
    }
    const struct {
      const char* name;
      long double summary;
      long double iterations;
    } checked[] = {{"mean", figures.mean, measured.mean},
                   {"standard_deviation", figures.standardDeviation, measured.standardDeviation}};
    for (const auto& c : checked) {
      // The spread is compared on the scale of the mean: a spread of nothing written as 1e-17.
      if (!Agree(c.summary, c.iterations, measured.mean)) {
        Refuse(path, "malformed report: '" + where + "." + c.name + "' is " +
                         PlainNumber(c.summary) + ", but the report's iterations give " +
                         PlainNumber(c.iterations));
      }
    }
    // The summary's, which were computed before the times were rounded to be written.
    return figures;
  }

  // A report without its iterations: the summary is all there is, and must agree with itself.
  if ((minimum && figures.mean < *minimum && !Agree(figures.mean, *minimum, 0.0L)) ||
      (maximum && figures.mean > *maximum && !Agree(figures.mean, *maximum, 0.0L))) {
    Refuse(path, "malformed report: '" + where + ".mean' (" + PlainNumber(figures.mean) +
                     ") lies outside its minimum and maximum");
  }
  if (minimum && maximum && figures.count > 1) {
    // No values between the two spread wider than half of them at each end.
    const long double n = static_cast<long double>(figures.count);
    const long double widest = (*maximum - *minimum) / 2.0L * std::sqrt(n / (n - 1.0L));
    if (figures.standardDeviation > widest &&
        !Agree(figures.standardDeviation, widest, figures.mean)) {
      Refuse(path, "malformed report: '" + where + ".standard_deviation' (" +
                       PlainNumber(figures.standardDeviation) + ") is wider than " +
                       std::to_string(figures.count) + " times between its minimum and maximum " +
                       "can spread");
    }
  }
  if (asked && figures.count > static_cast<std::size_t>(*asked)) {
    Refuse(path, "malformed report: '" + where + ".count' (" + std::to_string(figures.count) +
                     ") is more than 'options.iterations' (" + std::to_string(*asked) + ")");
  }
  return figures;
}

// The times of one workload: from the summary, checked against the iterations, or from the
// iterations alone.
TReportWorkload ReadWorkload(const TParsedReport& parsed, TWorkload which, std::int32_t argument,
                             const std::optional<std::int32_t>& asked, const std::string& path) {
  const Json& document = parsed.document;
  const std::string key = WorkloadKey(which);
  TReportWorkload workload{which, argument, {0, 0.0L, 0.0L}, std::nullopt};
  static const TWorkerTally kNone;
  const auto found = parsed.tallies.find(key);
  const TWorkerTally& tally = found == parsed.tallies.end() ? kNone : found->second;
  if (parsed.iterationsPresent && !parsed.iterationsWellFormed) {
    Refuse(path,
           "malformed report: 'iterations' is not an array of iterations, each with its "
           "'workers' array");
  }
  if (!tally.problem.empty()) {
    Refuse(path, "malformed report: " + tally.problem);
  }
  for (const Json& given : tally.arguments) {
    if (!given.is_number_integer() || given != Json(argument)) {
      Refuse(path, "malformed report: 'iterations[].workers[].argument' of " + key + " is " +
                       Shown(given) + ", but " +
                       (which == TWorkload::wlPi
                            ? "Pi always runs to " + std::to_string(kPiDigits) + " digits"
                            : "'options.fib_n' is " + std::to_string(argument)));
    }
  }

  const Json* summary = nullptr;
  if (const auto all = document.find("summary"); all != document.end() && all->is_object()) {
    if (const auto entry = all->find(key); entry != all->end() && entry->is_object()) {
      summary = &*entry;
    }
  }
  const bool allScored = tally.unscored == 0 && tally.scores.Count() > 0;
  if (summary != nullptr) {
    workload.seconds = SummaryFigures(*summary, key, tally, asked, path);
    if (const auto score = summary->find("score"); score != summary->end() && score->is_object()) {
      if (const auto mean = score->find("mean"); mean != score->end() && mean->is_number()) {
        const std::string where = "summary." + key + ".score.mean";
        workload.meanScore = Number(*score, "mean", kLargestScore, where, path);
        if (tally.seconds.Count() > 0) {
          const long double measured = tally.scores.Summary().mean;
          if (!allScored || !Agree(*workload.meanScore, measured, 0.0L)) {
            Refuse(path, "malformed report: '" + where + "' is " +
                             PlainNumber(*workload.meanScore) + ", but the report's iterations " +
                             (allScored ? "give " + PlainNumber(measured) : "are not all scored"));
          }
        }
      }
    }
  } else {
    if (!parsed.iterationsPresent) {
      Refuse(path, "malformed report: 'iterations' is missing or not an array");
    }
    const TSummary s = tally.seconds.Summary();
    workload.seconds = {s.count, s.count == 0 ? 0.0L : s.mean,
                        s.count == 0 ? 0.0L : s.standardDeviation};
    if (allScored) {
      workload.meanScore = tally.scores.Summary().mean;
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

// The most copies a scaling row may name: far beyond any machine's processors.
constexpr std::int32_t kMostCopies = 1 << 20;
// Throughput is relative to one copy, so at most about the copies; efficiency about 1.
constexpr double kLargestRatio = 1e9;

// A --scaling run's rows, each checked: of a workload the report ran, a copy count at most once
// per workload, times and ratios in range. A comparison sets them side by side count by count.
std::vector<TScalingResult> ReadScaling(const Json& document, const TLoadedReport& report,
                                        const std::string& path) {
  std::vector<TScalingResult> results;
  const auto found = document.find("scaling");
  if (found == document.end()) {
    return results;
  }
  if (!found->is_array()) {
    Refuse(path, "malformed report: 'scaling' is not an array");
  }
  for (const Json& entry : *found) {
    if (!entry.is_object()) {
      Refuse(path, "malformed report: 'scaling[]' is not an object");
    }
    const Json& key = Member(entry, "workload", Json::value_t::string, "scaling[].workload", path);
    const std::optional<TWorkload> workload = WorkloadFromKey(key.get<std::string>());
    const auto ran =
        std::find_if(report.workloads.begin(), report.workloads.end(),
                     [&](const TReportWorkload& w) { return workload && w.workload == *workload; });
    if (ran == report.workloads.end()) {
      Refuse(path, "malformed report: 'scaling[].workload' " + Shown(key) +
                       " is not among 'options.workloads'");
    }
    TScalingResult result;
    result.workload = *workload;
    result.argument = ran->argument;
    result.row.copies = WholeNumber(entry, "copies", kMostCopies, "scaling[].copies", path);
    if (result.row.copies < 1) {
      Refuse(path, "malformed report: 'scaling[].copies' is out of range (0)");
    }
    result.row.medianSeconds =
        Number(entry, "median_seconds", kLongestTime, "scaling[].median_seconds", path);
    if (result.row.medianSeconds < kShortestTime) {
      Refuse(path, "malformed report: 'scaling[].median_seconds' is below a nanosecond");
    }
    result.row.throughput =
        Number(entry, "throughput", kLargestRatio, "scaling[].throughput", path);
    result.row.efficiency =
        Number(entry, "efficiency", kLargestRatio, "scaling[].efficiency", path);
    if (entry.contains("class_efficiency")) {
      result.row.classEfficiency =
          Number(entry, "class_efficiency", kLargestRatio, "scaling[].class_efficiency", path);
    }
    const bool repeated = std::any_of(results.begin(), results.end(), [&](const TScalingResult& r) {
      return r.workload == result.workload && r.row.copies == result.row.copies;
    });
    if (repeated) {
      Refuse(path, "malformed report: 'scaling' names " + std::to_string(result.row.copies) +
                       " copies of " + WorkloadKey(result.workload) + " twice");
    }
    results.push_back(result);
  }
  return results;
}

}  // namespace

TLoadedReport ParseReport(std::string text, const std::string& path) {
  CutLongJsonStrings(text, kLongestText);
  const TParsedReport parsed = ParseDocument(text, path);
  const Json& document = parsed.document;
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

  if (const auto valid = document.find("valid"); valid != document.end()) {
    if (!valid->is_boolean()) {
      Refuse(path, "malformed report: 'valid' is not true or false");
    }
    report.valid = valid->get<bool>();
  }

  const Json& options = Member(document, "options", Json::value_t::object, "options", path);
  report.fibN = WholeNumber(options, "fib_n", workloads::kMaxFibN, "options.fib_n", path);
  // The program runs an n below 1 as 1 and writes the n it ran.
  if (report.fibN < 1) {
    Refuse(path, "malformed report: 'options.fib_n' is out of range (" +
                     std::to_string(report.fibN) + ")");
  }
  // The iterations asked for bound every count; reports of every format have them, but a
  // hand-made one may not.
  std::optional<std::int32_t> asked;
  if (options.contains("iterations")) {
    asked = WholeNumber(options, "iterations", INT32_MAX, "options.iterations", path);
  }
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
    // The program names each workload once: a list that names one twice was made by hand.
    if (repeated) {
      Refuse(path, std::string("malformed report: 'options.workloads' names ") + WorkloadKey(*key) +
                       " twice");
    }
    report.workloads.push_back(
        ReadWorkload(parsed, *key, *key == TWorkload::wlPi ? kPiDigits : report.fibN, asked, path));
  }
  if (report.workloads.empty()) {
    Refuse(path, "malformed report: 'options.workloads' is empty");
  }
  if (options.contains("copies")) {
    const Json& copies = Member(options, "copies", Json::value_t::object, "options.copies", path);
    for (const auto& [name, count] : copies.items()) {
      const std::optional<TWorkload> key = WorkloadFromKey(name);
      const auto w = std::find_if(report.workloads.begin(), report.workloads.end(),
                                  [&](const TReportWorkload& r) { return key == r.workload; });
      if (w == report.workloads.end()) {
        Refuse(path, "malformed report: 'options.copies' names " + Shown(Json(name)) +
                         ", which is not among 'options.workloads'");
      }
      const std::string where = "options.copies." + name;
      w->copies = WholeNumber(copies, name.c_str(), kMostCopies, where, path);
      if (w->copies < 1) {
        Refuse(path, "malformed report: '" + where + "' is out of range (0)");
      }
    }
  }
  if (const auto summary = document.find("summary");
      summary != document.end() && summary->is_object()) {
    for (TReportWorkload& w : report.workloads) {
      const auto entry = summary->find(WorkloadKey(w.workload));
      if (entry != summary->end() && entry->is_object()) {
        const auto comparable = entry->find("comparable");
        w.scoreComparable =
            comparable == entry->end() || !comparable->is_boolean() || comparable->get<bool>();
      }
    }
  }
  report.scaling = ReadScaling(document, report, path);
  return report;
}

TLoadedReport ReadReport(const std::string& path) {
  std::string text;
  const std::string reason = plat::ReadInputFile(path, kMaxReportBytes, text);
  if (!reason.empty()) {
    Refuse(path, "cannot be read: " + reason);
  }
  return ParseReport(std::move(text), path);
}
