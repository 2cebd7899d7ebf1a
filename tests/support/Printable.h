// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readable forms of test parameters: gtest prints them in failure messages, and the discovered
// ctest names carry them.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::test {

// bytes in double quotes: printable ASCII as it is, every other byte as \xNN.
inline std::string Printable(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

// Words joined by single spaces, each printable as above.
inline std::string Printable(const std::vector<std::string> &words) {
  std::string out;
  for (const std::string &word : words) {
    if (!out.empty()) out += ' ';
    out += Printable(word);
  }
  return out;
}

}  // namespace vantorel::test
