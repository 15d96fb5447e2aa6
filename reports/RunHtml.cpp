#include "reports/RunHtml.h"

#include <algorithm>
#include <cmath>

#include "app/Scoring.h"
#include "platform/system/ProgramFacts.h"
#include "reports/JsonReport.h"
#include "reports/ReportReader.h"
#include "reports/ResultExport.h"
#include "reports/TerminalText.h"

namespace {

using TFacts = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMostPoints = 2000;

// What the start-up report reads, as the JSON report has it; a record that could not be read
// leaves its facts out (the lines say why).
void AddSystemFacts(TFacts& facts, const TMachineFacts& machine) {
  if (const auto& cpu = machine.processor) {
    facts.insert(facts.end(),
                 {{"Processor", cpu->name},
                  {"Vendor", cpu->vendorId},
                  {"Identifier", cpu->identifier},
                  {"Nominal clock", cpu->nominalMhz > 0 ? std::to_string(cpu->nominalMhz) + " MHz"
                                                        : std::string()}});
  }
  if (machine.measuredTscHz) {
    facts.emplace_back("Time-stamp counter",
                       FixedNumber(*machine.measuredTscHz / 1e6L, 1) + " MHz");
  }
  if (const auto& os = machine.system) {
    facts.emplace_back("Operating system", os->name + " " + os->version + " (" + os->build + ")");
  }
}

}  // namespace

THtmlPage HtmlPageForRun(const TRunHtmlInput& input) {
  const TRunRecord& record = input.record;
  const TFleetFacts& fleet = record.fleet;
  THtmlPage page;
  page.title = kProductName;
  const std::string when = ", " + fleet.timestamp + ", " +
                           std::to_string(input.settings.iterations) +
                           (input.settings.iterations == 1 ? " iteration" : " iterations");
  page.subtitle = fleet.hostName.empty()
                      ? std::vector<std::string>{"A run" + when}
                      : std::vector<std::string>{"A run on ", ShownText(fleet.hostName), when};
  AddSystemFacts(page.facts, input.machine);
  page.facts.insert(page.facts.end(),
                    {{"Host", fleet.hostName},
                     {"Logical processors", std::to_string(fleet.logicalProcessors)},
                     {"Compiler", fleet.compiler},
                     {"Build", fleet.buildType + (fleet.sanitizer.empty()
                                                      ? std::string()
                                                      : ", " + fleet.sanitizer + " sanitizer")},
                     {"Frequency governor", fleet.governor.value_or("")}});
  page.lines = input.lines.Lines();
  page.omittedLines = input.lines.Omitted();
  page.linesBeforeOmitted = input.lines.Head();
  for (const auto& [workload, measured] : record.workloads) {
    THtmlWorkload shown{WorkloadLabel(workload, measured.argument),
                        measured.seconds.Summary(),
                        measured.scores.Count() == measured.seconds.Count()
                            ? std::optional<TSummary>(measured.scores.Summary())
                            : std::nullopt,
                        {},
                        measured.seconds.Stride()};
    // At most a couple of thousand points per chart, evenly chosen: a page of a long run
    // stays small and quick to draw.
    const std::vector<long double>& samples = measured.seconds.Samples();
    const std::size_t step = (samples.size() + kMostPoints - 1) / kMostPoints;
    for (std::size_t k = 0; k < samples.size(); k += std::max<std::size_t>(step, 1)) {
      shown.times.push_back(samples[k]);
    }
    shown.stride *= std::max<std::size_t>(step, 1);
    page.workloads.push_back(std::move(shown));
  }
  // The clock as sampled; a machine that exposes none shows "not available".
  page.clock.emplace();
  if (record.clock.available) {
    for (const TClockSample& sample : record.clock.samples) {
      page.clock->push_back(
          {sample.seconds, sample.mhz ? *sample.mhz : NAN,
           sample.celsius ? std::optional<long double>(*sample.celsius) : std::nullopt});
    }
  }
  if (!ScoresComparable(input.settings)) {
    page.incomparableScores.push_back(WorkloadLabel(TWorkload::wlPi, kPiDigits));
  }
  if (!FibScoresComparable(input.settings)) {
    page.incomparableScores.push_back(WorkloadLabel(TWorkload::wlFib, input.settings.fibN));
  }
  if (!record.valid) {
    page.wrongResults.push_back(
        "The results were wrong: a worker computed a wrong result (--verify found it), so these "
        "times are not those of a sound run and cannot serve as a baseline.");
  }
  // A --scaling run: each workload's rows, in the record's order.
  for (const TScalingResult& s : record.scaling) {
    const std::string label = WorkloadLabel(s.workload, s.argument);
    if (page.scaling.empty() || page.scaling.back().name != label) {
      page.scaling.push_back({label, {}});
    }
    page.scaling.back().rows.push_back(s.row);
  }
  page.scalingBaseline = input.scalingBaseline;
  page.baselineName = input.baselineName;
  page.baseline = input.baseline;
  for (const TRunWarning& warning : record.warnings) {
    page.warnings.push_back(warning.message);
  }
  return page;
}
