// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The language of the teaching tools' texts: the command-line tool's English, the window's
// Russian.

#include <cstdint>

namespace vantorel::lab {

enum class TLanguage : uint8_t { English, Russian };

}  // namespace vantorel::lab
