// tandrel-bench-cli: the benchmark without a window, for servers, scripts and CI.
#include <cstring>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CompareMode.h"
#include "cli/ConsoleRun.h"
#include "cli/Diagnostics.h"
#include "cli/HistoryMode.h"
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
  Diagnose(std::string("write error: ") + std::strerror(error));
  return status == kExitSuccess ? kExitFailedRun : status;
}

}  // namespace

int ProgramMain(const std::vector<std::string>& arguments) {
  plat::PrepareStandardOutput();
  const TCliParseResult parsed = ParseCliOptions(arguments);
  if (!parsed.error.empty()) {
    DiagnoseShown(parsed.error);
    return CloseOutput(kExitUsage);
  }
  if (parsed.options.showHelp) {
    plat::WriteStandardOutput(CliUsage());
    return CloseOutput(kExitSuccess);
  }
  if (parsed.options.showVersion) {
    plat::WriteStandardOutput(std::string(kCliProgramName) + " " + kProgramVersion + "\n");
    return CloseOutput(kExitSuccess);
  }
  TCliOptions options = parsed.options;
  const THistory history = THistory::OfUser();
  if (!options.noHistory) {
    options.historyFolder = history.Folder();
  }
  std::string refusal;
  if (!ResolveHistoryReferences(options, history, refusal)) {
    Diagnose(refusal);
    return CloseOutput(kExitUsage);
  }
  const auto out = [](const std::string& text) { plat::WriteStandardOutput(text); };
  // Reading reports can take a while too (a large one, or one from a pipe): Ctrl-C stops it
  // with the usual status rather than killing the program mid-write.
  plat::InstallInterruptHandler();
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
  return CloseOutput(RunConsoleBenchmark(options));
}
