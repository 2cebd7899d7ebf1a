// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/OrbelUnitNameFile.h"

namespace vantorel {

namespace {

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

std::string TrimmedLowered(std::string_view path) {
  size_t begin = 0;
  size_t end = path.size();
  while (begin < end && IsBlankOrControl(path[begin])) ++begin;
  while (end > begin && IsBlankOrControl(path[end - 1])) --end;
  std::string s(path.substr(begin, end - begin));
  // Only ASCII capitals: bytes of multi-byte UTF-8 characters are all >= 0x80.
  for (char &c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

void TNameFile::SetFullName(std::string_view path) {
  Dir.clear();
  BaseName.clear();
  Ext.clear();
  const std::string s = TrimmedLowered(path);
  bool seen = false;
  for (size_t i = s.size(); i-- > 0;) {
    const char c = s[i];
    if (c == '.') {
      if (!seen) {
        BaseName = s.substr(0, i);
        Ext = s.substr(i + 1);
        seen = true;
      }
    } else if (c == '/' || c == '\\') {
      if (!seen) {
        seen = true;
      } else {
        // BaseName still starts at the beginning of s, so i indexes it too.
        Dir = BaseName.substr(0, i + 1);
        BaseName.erase(0, i + 1);
        break;
      }
    }
  }
  if (Ext.empty() && BaseName.empty()) BaseName = s;
}

std::string TNameFile::FullName() const {
  return Dir + BaseName + "." + Ext;
}

}  // namespace vantorel
