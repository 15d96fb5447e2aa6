#include "reports/HistorySaving.h"

#include "platform/system/SafeFile.h"

bool SaveToHistory(const THistory& history, const TTestSettings& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error) {
  // Named only once whole and on the disk, and never over another run: programs that finish
  // at the same moment each keep theirs.
  const bool saved = history.Save(
      [&](const THistory::TWriter& write) {
        return WriteJsonReport(options, record, log, machine, write);
      },
      savedPath, error);
  if (!saved && error.empty()) {
    error = log.Error();
  }
  return saved;
}
