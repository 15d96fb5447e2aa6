// The console runner's option parser on any command line (arguments split at NUL bytes). A
// line it accepts must hold settings a test can run with; a refused line must say why.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "fuzz/FuzzInput.h"
#include "platform/system/SysUtils.h"
#include "workloads/FibLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  if (size > 0) {
    arguments = fuzz::Fields(data, size, '\0');
  }
  const TCliParseResult result = ParseCliOptions(arguments);
  const TCliOptions& options = result.options;
  if (options.showHelp || options.showVersion) {
    if (!result.error.empty()) {
      fuzz::Fail("--help or --version together with an error");
    }
    return 0;
  }
  if (!result.error.empty()) {
    if (result.error.back() == '\n') {
      fuzz::Fail("an error text ends in a newline");
    }
    return 0;
  }
  if (options.iterations < 1 || !(options.runPi || options.runFib)) {
    fuzz::Fail("accepted settings that start no test");
  }
  const std::int32_t n = plat::StrToInt(options.fibN);  // accepted n must convert
  if (options.runFib && n > workloads::kMaxFibN) {
    fuzz::Fail("accepted an n the worker refuses");
  }
  return 0;
}
