// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/ReportTable.h"

#include "lab/TestReport.h"

namespace vantorel::lab {
namespace {

std::string TabLine(const std::vector<std::string> &fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    for (char c : fields[i]) line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
  }
  return line + '\n';
}

}  // namespace

std::string TabSeparatedText(const TReportTable &table) {
  std::string text = TabLine({table.title}) + TabLine(table.columns);
  for (const std::vector<std::string> &row : table.rows) text += TabLine(row);
  return text;
}

std::string CsvText(const TReportTable &table) {
  std::string text = CsvRow(table.columns);
  for (const std::vector<std::string> &row : table.rows) text += CsvRow(row);
  return text;
}

}  // namespace vantorel::lab
