#include "reports/HistorySaving.h"

#include "platform/system/SafeFile.h"

bool SaveToHistory(const THistory& history, const TTestSettings& options, const TRunRecord& record,
                   TIterationLog& log, const TMachineFacts& machine, std::string& savedPath,
                   std::string& error) {
  const std::string path = history.NextRunPath(error);
  if (path.empty()) {
    return false;
  }
  plat::TSafeFile file(path);
  if (file.Open() &&
      WriteJsonReport(options, record, log, machine,
                      [&file](std::string_view part) { return file.Write(part); }) &&
      file.Commit()) {
    savedPath = path;
    return true;
  }
  error = !file.Error().empty() ? file.Error() : log.Error();
  return false;
}
