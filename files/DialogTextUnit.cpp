// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/DialogTextUnit.h"

#include <climits>

#include "grid/ExtStrGrUnit.h"
#include "platform/System.h"

namespace vantorel {

std::optional<int> WholeNumber(const std::string &text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) return std::nullopt;
  long long magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > -static_cast<long long>(INT_MIN)) return std::nullopt;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::vector<TPackageEntry> ParsePackageList(const std::string &cp1251Text) {
  std::vector<TPackageEntry> entries;
  std::size_t pos = 0;
  while (pos < cp1251Text.size()) {
    const std::size_t end = cp1251Text.find_first_of("\r\n", pos);
    const std::string line =
        cp1251Text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    const std::size_t equals = line.find('=');
    const std::size_t nameLength = equals == std::string::npos ? 0 : equals;
    const std::string value = line.size() > nameLength ? line.substr(nameLength + 1) : "";
    // A program without a package name could be saved but never opened again, nor tested.
    if (nameLength > 0) {
      entries.push_back({Cp1251ToUtf8(line.substr(0, nameLength)), Cp1251ToUtf8(value)});
    }
    if (end == std::string::npos) break;
    pos = end + 1;
    if (cp1251Text[end] == '\r' && pos < cp1251Text.size() && cp1251Text[pos] == '\n') ++pos;
  }
  return entries;
}

int PackagePinCount(const std::string &value) {
  const auto count = WholeNumber(value);
  return count && *count >= 1 && *count <= kMaxPinCount ? *count : 14;
}

}  // namespace vantorel
