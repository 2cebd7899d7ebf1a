// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/TestReport.h"

#include <algorithm>
#include <cctype>

#include "files/CFAFileUnitDisk.h"

namespace vantorel::lab {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

std::string LowerExtension(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string CsvField(const std::string &text) {
  std::string field = text;
  // What a spreadsheet may read as the start of a formula, a tab and a carriage return included.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

// The length of the well-formed UTF-8 sequence at text[i] that XML 1.0 may hold, or 0.
std::size_t XmlCharLength(const std::string &text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  std::size_t length = 0;
  unsigned int code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code >= kSmallest[length] && code <= 0x10FFFF &&
                     !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
  return valid ? length : 0;
}

// Text for an attribute or element: markup characters as entities, line breaks and tabs as
// character references (an attribute would otherwise fold them into blanks).
std::string XmlText(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = XmlCharLength(text, i);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (const char c = text[i++]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

int Failures(const TReportSuite &suite) {
  return static_cast<int>(std::count_if(suite.cases.begin(), suite.cases.end(),
                                        [](const TReportCase &c) { return !c.passed; }));
}

std::string Counts(int tests, int failures) {
  return "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\"";
}

}  // namespace

std::optional<TReportFormat> ReportFormatOf(const std::string &path, std::string &error) {
  const std::string extension = LowerExtension(path);
  if (extension == ".csv") return TReportFormat::Csv;
  if (extension == ".xml") return TReportFormat::JUnitXml;
  error = "the report " + path + " needs a known extension: .csv (CSV) or .xml (JUnit XML)";
  return std::nullopt;
}

std::string CsvRow(const std::vector<std::string> &fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) row += (i == 0 ? "" : ",") + CsvField(fields[i]);
  return row + "\r\n";
}

std::string CsvReport(const std::vector<TReportSuite> &suites) {
  std::string out = CsvRow({"suite", "case", "result", "message"});
  for (const TReportSuite &suite : suites) {
    for (const TReportCase &c : suite.cases)
      out += CsvRow({suite.name, c.name, c.passed ? "passed" : "failed", c.message});
  }
  return out;
}

std::string JUnitReport(const std::vector<TReportSuite> &suites) {
  int tests = 0;
  int failures = 0;
  for (const TReportSuite &suite : suites) {
    tests += static_cast<int>(suite.cases.size());
    failures += Failures(suite);
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<testsuites " + Counts(tests, failures) + ">\n";
  for (const TReportSuite &suite : suites) {
    const std::string name = XmlText(suite.name);
    out += "  <testsuite name=\"" + name + "\" " +
           Counts(static_cast<int>(suite.cases.size()), Failures(suite)) + ">\n";
    for (const TReportCase &c : suite.cases) {
      out += "    <testcase name=\"" + XmlText(c.name) + "\" classname=\"" + name + "\"";
      if (c.passed) {
        out += "/>\n";
        continue;
      }
      const std::string message = XmlText(c.message);
      out += ">\n      <failure message=\"" + message + "\">" + message +
             "</failure>\n    </testcase>\n";
    }
    out += "  </testsuite>\n";
  }
  out += "</testsuites>\n";
  return out;
}

bool WriteReport(const std::string &path, const std::vector<TReportSuite> &suites,
                 std::string &error) {
  const auto format = ReportFormatOf(path, error);
  if (!format) return false;
  const std::string text = *format == TReportFormat::Csv ? CsvReport(suites) : JUnitReport(suites);
  if (ReplaceFileContents(path, text, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace vantorel::lab
