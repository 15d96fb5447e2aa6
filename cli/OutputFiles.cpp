#include "cli/OutputFiles.h"

#include <cctype>
#include <vector>

#include "cli/ExportTarget.h"
#include "platform/system/SafeFile.h"
#include "reports/History.h"

namespace {

struct TNamedFile {
  std::string path;
  std::string role;      // how a message names it: "--baseline 'b.json'"
  std::string cannot;    // how a refusal begins: "cannot write 'b.csv'"
  std::string identity;  // what two names leading to one file share
};

TNamedFile Output(const std::string& path, const char* option, bool json) {
  return {path,
          std::string(option) + " '" + path + "'",
          json ? "cannot write the JSON report to '" + path + "'" : "cannot write '" + path + "'",
          {}};
}

// Whether writing `output` (its identity known) would replace a saved run or make a file named
// like one in the history `folder`. A new name's identity is its folder's and its name (upper
// case on Windows, where names that differ only in case name one file); an existing file's is
// compared with every file in the history named like a run.
bool TakesARunName(const TNamedFile& output, const std::string& folder,
                   std::vector<std::string>& runIdentities, bool& scanned) {
  const std::size_t slash = output.identity.find('/');
  if (slash != std::string::npos) {
    std::string name = output.identity.substr(slash + 1);
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return RunIdOfName(name) != 0 &&
           output.identity.compare(0, slash, plat::FileIdentity(folder)) == 0;
  }
  if (!scanned) {
    const THistoryScan scan = THistory(folder).Scan();
    for (const THistoryRun& run : scan.runs) {
      runIdentities.push_back(plat::FileIdentity(run.path));
    }
    for (const THistorySkipped& skipped : scan.skipped) {
      runIdentities.push_back(plat::FileIdentity(skipped.path));
    }
    scanned = true;
  }
  for (const std::string& identity : runIdentities) {
    if (identity == output.identity) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string CheckOutputFiles(const TCliOptions& options,
                             const std::vector<std::string>& savedRuns) {
  std::vector<TNamedFile> outputs;
  if (!options.jsonPath.empty()) {
    outputs.push_back(Output(options.jsonPath, "--json", true));
  }
  if (!options.csvPath.empty()) {
    outputs.push_back(Output(options.csvPath, "--export-csv", false));
  }
  if (!options.markdownPath.empty()) {
    outputs.push_back(Output(options.markdownPath, "--export-markdown", false));
  }
  if (!options.htmlPath.empty()) {
    outputs.push_back(Output(options.htmlPath, "--export-html", false));
  }
  const struct {
    const std::string* path;
    const char* option;
  } ciExports[] = {{&options.prometheusPath, "--export-prometheus"},
                   {&options.githubBenchmarkPath, "--export-github-benchmark"},
                   {&options.junitPath, "--export-junit"}};
  for (const auto& e : ciExports) {
    if (!e.path->empty()) {
      outputs.push_back(Output(*e.path, e.option, false));
    }
  }
  std::vector<TNamedFile> inputs;
  if (!options.baselinePath.empty()) {
    inputs.push_back({options.baselinePath, "--baseline '" + options.baselinePath + "'", {}, {}});
  }
  for (const std::string& report : options.compareReports) {
    inputs.push_back({report, "the report '" + report + "'", {}, {}});
  }
  for (const std::string& run : savedRuns) {
    inputs.push_back({run, "the saved run '" + run + "'", {}, {}});
  }
  for (TNamedFile& input : inputs) {
    input.identity = plat::FileIdentity(input.path);
  }

  std::vector<std::string> runIdentities;  // of the history's files, read once when needed
  bool scanned = false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    TNamedFile& output = outputs[i];
    const bool file = TExportTarget(output.path).IsFile();
    if (file) {
      const std::string reason = plat::CheckFileDestination(output.path);
      if (!reason.empty()) {
        return output.cannot + ": " + reason;
      }
    }
    output.identity = plat::FileIdentity(output.path);
    if (output.identity.empty()) {
      continue;  // the name leads nowhere the system can tell: it is written as it is
    }
    // A report read is checked first: replacing it would destroy what this run compares with.
    for (const TNamedFile& input : inputs) {
      if (input.identity == output.identity) {
        return output.cannot + ": the same file as " + input.role;
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[j].identity == output.identity) {
        return output.cannot + ": the same file as " + outputs[j].role;
      }
    }
    if (file && !options.historyFolder.empty() &&
        TakesARunName(output, options.historyFolder, runIdentities, scanned)) {
      return output.cannot + ": a saved run's name in the history '" + options.historyFolder + "'";
    }
  }
  return {};
}

bool StandardOutputTaken(const TCliOptions& options) {
  for (const std::string* path :
       {&options.jsonPath, &options.csvPath, &options.markdownPath, &options.htmlPath,
        &options.prometheusPath, &options.githubBenchmarkPath, &options.junitPath}) {
    if (TExportTarget(*path).IsStandardOutput()) {
      return true;
    }
  }
  return false;
}
