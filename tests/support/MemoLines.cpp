// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MemoLines.h"

namespace vantorel::test {

std::vector<std::string> LinesOf(const TMemo &memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.LineCount(); ++i) lines.push_back(memo.LineText(i));
  return lines;
}

}  // namespace vantorel::test
