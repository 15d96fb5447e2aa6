#include "cli/OutputFiles.h"

#include <vector>

#include "platform/system/SafeFile.h"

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

}  // namespace

std::string CheckOutputFiles(const TCliOptions& options) {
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
  for (TNamedFile& input : inputs) {
    input.identity = plat::FileIdentity(input.path);
  }

  for (std::size_t i = 0; i < outputs.size(); ++i) {
    TNamedFile& output = outputs[i];
    if (output.path != "-") {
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
  }
  return {};
}

bool StandardOutputTaken(const TCliOptions& options) {
  return options.jsonPath == "-" || options.csvPath == "-" || options.markdownPath == "-" ||
         options.htmlPath == "-" || options.prometheusPath == "-" ||
         options.githubBenchmarkPath == "-" || options.junitPath == "-";
}
