// The history as any folder can make it: a file name and the saved reports' texts, listed.
// Fields, split at 0x01: a file name, then the reports. A name is a run's only when its id
// names it back exactly; every report the reader accepts is listed on lines that carry no
// control character to the terminal, one line per run beginning with its id.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/HistoryMode.h"
#include "fuzz/FuzzInput.h"
#include "reports/History.h"
#include "reports/ReportReader.h"

namespace {

bool Controls(const std::string& line) {
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = fuzz::Fields(data, size, '\x01');
  const std::uint64_t id = RunIdOfName(fields[0]);
  if (id != 0 && "run-" + std::to_string(id) + ".json" != fields[0]) {
    fuzz::Fail("a run's id that does not name its file back");
  }

  std::vector<THistoryRow> rows;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    try {
      // Ids as large as names can hold: the first report takes the name's.
      const std::uint64_t rowId = i == 1 && id != 0 ? id : i;
      rows.push_back({{rowId, "run.json"}, ParseReport(fields[i], "run.json")});
    } catch (const EReportRefused&) {
    }
  }
  for (const bool blocks : {false, true}) {
    const std::vector<std::string> lines = HistoryListing(rows, blocks);
    if (rows.empty()) {
      if (lines != std::vector<std::string>{"No runs are saved yet."}) {
        fuzz::Fail("an empty history listed as something else");
      }
      continue;
    }
    if (lines.size() < rows.size() + 1) {
      fuzz::Fail("a run without its line");
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (lines[r + 1].rfind("@" + std::to_string(rows[r].run.id) + " ", 0) != 0) {
        fuzz::Fail("a run's line without its id first");
      }
    }
    for (const std::string& line : lines) {
      if (Controls(line)) {
        fuzz::Fail("a control character on its way to the terminal");
      }
    }
  }
  return 0;
}
