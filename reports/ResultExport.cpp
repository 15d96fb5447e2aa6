#include "reports/ResultExport.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// A cell's text as text: `|` would end the cell and a line break the row; a backslash, `` ` ``,
// `*`, `_`, `~`, brackets, `<`, `>` and `&` in a host name would otherwise make code, emphasis,
// a link with a hidden target, raw HTML or an entity. The header's own texts ("Time [s]") only
// need the first two.
std::string MarkdownCell(const std::string& text, bool escapeMarkup) {
  std::string cell;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      cell += ' ';
      continue;
    }
    if (c == '|' ||
        (escapeMarkup && std::string_view("\\`*_~[]<>&").find(c) != std::string_view::npos)) {
      cell += '\\';
    }
    cell += c;
  }
  return cell;
}

std::string MarkdownRow(const std::vector<std::string>& cells, bool escapeMarkup = true) {
  std::string row = "|";
  for (const std::string& cell : cells) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of a literal plus a
    // temporary string.
    row += ' ';
    row += MarkdownCell(cell, escapeMarkup);
    row += " |";
  }
  return row + "\n";
}

// The whole field is a number as PlainNumber writes it ("-0.5", "1e-05"); not "-inf", which
// a spreadsheet would take for a formula naming "inf".
bool IsNumber(const std::string& text) {
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos &&
         result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::string CsvField(const std::string& field) {
  // A spreadsheet takes a cell beginning with one of these for a formula, which a report's host
  // name could use to run commands or send the sheet away; a leading quote makes it text.
  // Numbers, negative ones too, stay numbers.
  const bool formula = !field.empty() &&
                       std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos &&
                       !IsNumber(field);
  const std::string text = formula ? "'" + field : field;
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      record += ',';
    }
    record += CsvField(fields[i]);
  }
  return record + "\r\n";
}

std::string CsvHeader() {
  return CsvRecord({"row", "iteration", "workload", "argument", "seconds", "cpu_seconds", "score"});
}

std::string CsvWorkerRow(const TWorkerRow& row) {
  return CsvRecord({"worker", std::to_string(row.iteration), WorkloadKey(row.workload),
                    std::to_string(row.argument), PlainNumber(row.seconds),
                    row.cpuSeconds ? PlainNumber(*row.cpuSeconds) : "",
                    row.score ? PlainNumber(*row.score) : ""});
}

std::string CsvSummaryRows(const TSummaryRow& row) {
  const struct {
    const char* name;
    long double TSummary::*field;
  } statistics[] = {{"mean", &TSummary::mean},
                    {"median", &TSummary::median},
                    {"minimum", &TSummary::minimum},
                    {"maximum", &TSummary::maximum},
                    {"standard_deviation", &TSummary::standardDeviation}};
  std::string rows;
  for (const auto& statistic : statistics) {
    rows += CsvRecord({statistic.name, "", WorkloadKey(row.workload), std::to_string(row.argument),
                       PlainNumber(row.seconds.*statistic.field), "",
                       row.score ? PlainNumber((*row.score).*statistic.field) : ""});
  }
  return rows;
}

std::string MarkdownTable(const std::vector<std::string>& header,
                          const std::vector<std::vector<std::string>>& rows,
                          std::size_t textColumns) {
  std::string table = MarkdownRow(header, false);
  table += "|";
  for (std::size_t i = 0; i < header.size(); ++i) {
    table += i < textColumns ? ":---|" : "---:|";
  }
  table += "\n";
  for (const auto& row : rows) {
    table += MarkdownRow(row);
  }
  return table;
}

std::string MarkdownWorkerHeader() {
  return MarkdownTable({"Iteration", "Worker", "Time [s]", "CPU time [s]", "Score"}, {}, 2);
}

std::string MarkdownWorkerRow(const TWorkerRow& row) {
  return MarkdownRow({std::to_string(row.iteration), WorkloadLabel(row.workload, row.argument),
                      FixedNumber(row.seconds, 3),
                      row.cpuSeconds ? FixedNumber(*row.cpuSeconds, 3) : "",
                      row.score ? FixedNumber(*row.score, 2) : ""});
}

std::string MarkdownSummaryHeader() {
  return MarkdownTable({"Worker", "Iterations", "Mean [s]", "Std. dev. [s]", "Median [s]",
                        "Min [s]", "Max [s]", "Mean score"},
                       {});
}

std::string MarkdownSummaryRow(const TSummaryRow& row) {
  return MarkdownRow(
      {WorkloadLabel(row.workload, row.argument), std::to_string(row.seconds.count),
       FixedNumber(row.seconds.mean, 3), FixedNumber(row.seconds.standardDeviation, 3),
       FixedNumber(row.seconds.median, 3), FixedNumber(row.seconds.minimum, 3),
       FixedNumber(row.seconds.maximum, 3), row.score ? FixedNumber(row.score->mean, 2) : ""});
}
