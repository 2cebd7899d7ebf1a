// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>
#include <QTextBlock>
#include <functional>
#include <string>
#include <vector>

#include "common/OrbelUnitConsol.h"
#include "platform/Memo.h"
#include "platform/qt/QtMemo.h"
#include "tests/support/MemoLines.h"

namespace vantorel {
namespace {

using test::LinesOf;

// What the widget shows: one block per display line.
std::vector<std::string> ShownLines(const TQtMemo &memo) {
  std::vector<std::string> lines;
  if (memo.document()->isEmpty() && memo.LineCount() == 0) return lines;
  for (const QString &block : memo.toPlainText().split(QChar('\n'))) {
    lines.push_back(block.toStdString());
  }
  return lines;
}

TEST(QtMemo, CountsShowsAndEditsLinesLikeThePlainMemo) {
  constexpr int kColumns = 5;
  TPlainMemo plain(kColumns);
  TQtMemo qt(nullptr, kColumns);
  const std::vector<std::pair<const char *, std::function<void(TMemo &)>>> steps = {
      {"append to empty", [](TMemo &m) { m.AppendToLastLine("first"); }},
      {"add empty", [](TMemo &m) { m.AddLine(""); }},
      {"add wrapped", [](TMemo &m) { m.AddLine("(2) длинная строка"); }},
      {"append rewraps", [](TMemo &m) { m.AppendToLastLine(" и хвост"); }},
      {"delete into a line", [](TMemo &m) { m.DeleteFirstLines(3); }},
      {"append after cut", [](TMemo &m) { m.AppendToLastLine("!"); }},
      {"add", [](TMemo &m) { m.AddLine("last"); }},
      {"delete all", [](TMemo &m) { m.DeleteFirstLines(100); }},
      {"add after delete", [](TMemo &m) { m.AddLine("again"); }},
      {"clear", [](TMemo &m) { m.Clear(); }},
      {"add after clear", [](TMemo &m) { m.AddLine("ok"); }},
  };
  for (const auto &[name, step] : steps) {
    step(plain);
    step(qt);
    EXPECT_EQ(LinesOf(qt), LinesOf(plain)) << name;
    EXPECT_EQ(ShownLines(qt), LinesOf(plain)) << name;
  }
}

TEST(QtMemo, ConsoleTrimsTheWidgetToNineHundredLines) {
  TQtMemo memo;
  TConsol consol;
  consol.AttachMemo(&memo);
  consol.SetEnabled(true);
  memo.show();
  for (int i = 1; i <= 1001; ++i) consol.WriteLine("m" + std::to_string(i));
  EXPECT_EQ(memo.LineCount(), 900);
  EXPECT_EQ(memo.document()->blockCount(), 900);
  EXPECT_EQ(memo.document()->firstBlock().text().toStdString(), "(102) m102");
  EXPECT_EQ(memo.document()->lastBlock().text().toStdString(), "(1001) m1001");
  EXPECT_TRUE(memo.Visible());
  EXPECT_FALSE(memo.TabStop());
  EXPECT_TRUE(memo.isReadOnly());
}

}  // namespace
}  // namespace vantorel
