// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Cp1251Filter.h"

#include "platform/System.h"

namespace vantorel {

std::string KeptCp1251(std::string_view utf8, std::optional<char> foreign) {
  std::string kept;
  kept.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Decoded and encoded again, so that an over-long sequence leaves as the character it spells.
    const std::optional<char32_t> codePoint = DecodeUtf8(utf8, pos);
    if (!codePoint) ++pos;
    if (const auto byte = codePoint ? Cp1251FromCodePoint(*codePoint) : std::nullopt) {
      kept += static_cast<char>(*byte);
    } else if (foreign) {
      kept += *foreign;
    }
  }
  return kept;
}

}  // namespace vantorel
