// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/Memo.h"

namespace vantorel::test {

// Every line the memo holds, first to last.
std::vector<std::string> LinesOf(const TMemo &memo);

}  // namespace vantorel::test
