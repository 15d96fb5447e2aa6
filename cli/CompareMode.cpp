#include "cli/CompareMode.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/HtmlReport.h"
#include "cli/ReportComparison.h"
#include "cli/ReportReader.h"
#include "platform/FilePath.h"

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::FILE* file = plat::OpenFile(path, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeErrno = errno;
  // A full disk may only show when the buffer is flushed at close.
  if (std::fclose(file) != 0 || !written) {
    error = std::strerror(written ? errno : writeErrno);
    return false;
  }
  return true;
}

int RunCompareMode(const TCliOptions& options, bool blocks,
                   const std::function<void(const std::string&)>& out, std::FILE* err) {
  std::vector<TLoadedReport> reports;
  for (const std::string& path : options.compareReports) {
    try {
      reports.push_back(ReadReport(path));
    } catch (const EReportRefused& refusal) {
      std::fprintf(err, "%s: %s\n", kCliProgramName, refusal.what());
      return 2;
    }
  }
  const TReportTable table = CompareReports(reports, blocks);
  for (const std::string& line : ReportTableLines(table)) {
    out(line + "\n");
  }

  // The page names each report as the charts of the terminal do.
  std::string html;
  if (!options.htmlPath.empty()) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      names.push_back(std::to_string(i + 1) + ". " +
                      (reports[i].hostName.empty() ? "-" : reports[i].hostName));
    }
    html = RenderHtmlReport(HtmlPageForReports(
        "Tandrel Threads Benchmark: " + std::to_string(reports.size()) + " reports compared",
        reports, names, table));
  }
  if (options.htmlPath == "-") {
    out(html);
  }
  const std::string htmlFile = options.htmlPath == "-" ? std::string() : options.htmlPath;
  int status = 0;
  const struct {
    const std::string& path;
    std::string text;
  } exports[] = {
      {options.csvPath, options.csvPath.empty() ? "" : ReportTableCsv(table)},
      {options.markdownPath, options.markdownPath.empty() ? "" : ReportTableMarkdown(table)},
      {htmlFile, html}};
  for (const auto& e : exports) {
    std::string error;
    if (!e.path.empty() && !WriteTextFile(e.path, e.text, error)) {
      std::fprintf(err, "%s: cannot write '%s': %s\n", kCliProgramName, e.path.c_str(),
                   error.c_str());
      status = 1;
    }
  }
  return status;
}
