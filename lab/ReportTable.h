// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A report for people to read as a table: a title line (the summary), column headings and
// rows of plain text; copied as tab-separated text, saved as CSV.

#include <string>
#include <vector>

namespace vantorel::lab {

struct TReportTable {
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// The title, the headings and the rows, a line each, fields between tabs; a tab or line break
// inside a field becomes a space, so that every row stays one line of the paste.
std::string TabSeparatedText(const TReportTable &table);

// The headings and the rows as CSV, quoted as the test reports are.
std::string CsvText(const TReportTable &table);

}  // namespace vantorel::lab
