// tandrel-bench-cli: the benchmark without a window, for servers, scripts and CI.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/report/CompareMode.h"
#include "cli/report/HistoryMode.h"
#include "cli/run/CliOptions.h"
#include "cli/run/ConsoleRun.h"
#include "platform/system/Interrupt.h"
#include "platform/system/ProgramEntry.h"
#include "platform/system/StandardOutput.h"
#include "platform/system/TerminalGlyphs.h"

namespace {

// Output that did not reach standard output is a failure, whatever else went well: a script
// reading the JSON document from a full disk must not see success.
int CloseOutput(int status) {
  const int error = plat::CloseStandardOutput();
  if (error == 0) {
    return status;
  }
  std::fprintf(stderr, "%s: write error: %s\n", kCliProgramName, std::strerror(error));
  return status == 0 ? 1 : status;
}

}  // namespace

int ProgramMain(const std::vector<std::string>& arguments) {
  plat::PrepareStandardOutput();
  const TCliParseResult parsed = ParseCliOptions(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", kCliProgramName, parsed.error.c_str());
    return CloseOutput(2);
  }
  if (parsed.options.showHelp) {
    plat::WriteStandardOutput(CliUsage());
    return CloseOutput(0);
  }
  if (parsed.options.showVersion) {
    plat::WriteStandardOutput(std::string(kCliProgramName) + " " + kProgramVersion + "\n");
    return CloseOutput(0);
  }
  TCliOptions options = parsed.options;
  const THistory history = THistory::OfUser();
  if (!options.noHistory) {
    options.historyFolder = history.Folder();
  }
  std::string refusal;
  if (!ResolveHistoryReferences(options, history, refusal)) {
    std::fprintf(stderr, "%s: %s\n", kCliProgramName, refusal.c_str());
    return CloseOutput(2);
  }
  const auto out = [](const std::string& text) { plat::WriteStandardOutput(text); };
  if (options.listHistory) {
    // The listing is the history's result lines: --quiet keeps them off standard output as it
    // keeps a run's, and the page asked for is still written.
    const auto listing = [&options, &out](const std::string& text) {
      if (!options.quiet) {
        out(text);
      }
    };
    return CloseOutput(
        RunHistoryMode(options, history, plat::TerminalShowsBlockCharacters(), listing));
  }
  if (options.compare) {
    return CloseOutput(RunCompareMode(options, plat::TerminalShowsBlockCharacters(), out));
  }
  plat::InstallInterruptHandler();
  return CloseOutput(RunConsoleBenchmark(options));
}
