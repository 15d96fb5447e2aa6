// The results as tables for other tools: CSV (RFC 4180) for spreadsheets and scripts, and
// Markdown for a code-hosting site's pages. Numbers are plain: a point for the decimal
// separator and no grouping, whatever the user's regional settings, so that every reader
// parses them the same way.
//
// Every function returns whole lines, each ending in CRLF for CSV (as RFC 4180 asks) and in
// LF for Markdown, so that a run can write its rows as the workers complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/TestRecords.h"
#include "reports/NumberText.h"
#include "stats/Summary.h"

// One worker's completion in one iteration: the form's own record of it.
using TWorkerRow = TWorkerResult;

// One workload over the whole test.
struct TSummaryRow {
  TWorkload workload;
  std::int32_t argument;
  TSummary seconds;
  std::optional<TSummary> score;  // none when any completion went unscored
};

// CSV: one table, the first column telling a worker's row ("worker") from the summary's
// ("mean", "median", "minimum", "maximum", "standard_deviation"); a summary row leaves the
// iteration and the processor time empty.
std::string CsvHeader();
std::string CsvWorkerRow(const TWorkerRow& row);
std::string CsvSummaryRows(const TSummaryRow& row);
// One field, quoted when it holds a comma, a quote or a line break. A text beginning with `=`,
// `+`, `-`, `@`, a tab or a carriage return gets a leading `'`, so that a spreadsheet shows it
// rather than evaluating it as a formula; a number keeps its sign.
std::string CsvField(const std::string& field);
// A record of fields.
std::string CsvRecord(const std::vector<std::string>& fields);

// Markdown: a table of the workers per iteration, then a table of the summary.
std::string MarkdownWorkerHeader();
std::string MarkdownWorkerRow(const TWorkerRow& row);
std::string MarkdownSummaryHeader();
std::string MarkdownSummaryRow(const TSummaryRow& row);
// A table: a header row, its rule, and the rows. `|` inside a cell is escaped, and in the rows
// so is everything that would make Markdown of a text (emphasis, code, links, HTML). The first
// `textColumns` columns align left, the numbers after them right.
std::string MarkdownTable(const std::vector<std::string>& header,
                          const std::vector<std::vector<std::string>>& rows,
                          std::size_t textColumns = 1);
