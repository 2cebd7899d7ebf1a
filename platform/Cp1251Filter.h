// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one filter that keeps what code page 1251 can hold: the file writer, the pin-name
// cleaning and the grid view's editor all pass text through it.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The code page 1251 bytes of UTF-8 text. A character the code page lacks, and each byte that
// starts no UTF-8 sequence, becomes `foreign`, or is left out when there is none.
std::string KeptCp1251(std::string_view utf8, std::optional<char> foreign = std::nullopt);

}  // namespace vantorel
