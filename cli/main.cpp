// tandrel-bench-cli: the benchmark without a window, for servers, scripts and CI.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Version.h"
#include "cli/CliOptions.h"
#include "cli/ConsoleRun.h"
#include "platform/Interrupt.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const TCliParseResult parsed = ParseCliOptions(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", kCliProgramName, parsed.error.c_str());
    return 2;
  }
  if (parsed.options.showHelp) {
    std::fputs(CliUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.options.showVersion) {
    std::printf("tandrel-bench-cli %s\n", kProgramVersion);
    return 0;
  }
  plat::InstallInterruptHandler();
  return RunConsoleBenchmark(parsed.options);
}
