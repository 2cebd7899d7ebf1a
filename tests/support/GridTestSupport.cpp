// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/GridTestSupport.h"

#include "platform/System.h"
#include "tests/support/ProgramInvariants.h"

namespace vantorel::test {

GridFixture::GridFixture() {
  SetBeepHandler([this] { ++beeps_; });
  grid.OnError = [this](int code, int) { codes_.push_back(code); };
  grid.OnMessage = [this](const std::string &text) { messages_.push_back(text); };
  grid.OnModifiedChange = [this](bool value) { modifiedCalls_.push_back(value); };
  grid.SetCellSize(30);
}

GridFixture::~GridFixture() {
  SetBeepHandler(nullptr);
}

void GridFixture::ClearReports() {
  codes_.clear();
  messages_.clear();
  modifiedCalls_.clear();
  beeps_ = 0;
}

void GridFixture::Build(const std::string &layout, int pins) {
  ASSERT_GE(layout.size(), 2u);
  ASSERT_EQ(layout.substr(0, 2), "@#");
  grid.InitProgram(pins);
  // Steps are appended; a configuration goes in before the last step, which then follows it.
  for (size_t i = 2; i < layout.size(); ++i) {
    ASSERT_TRUE(grid.InsertLine(KindStep, grid.ColCount() - 1, false));
    if (layout[i] == '@') {
      ASSERT_LT(i + 1, layout.size()) << "a layout ends in a step";
      ASSERT_TRUE(grid.InsertLine(KindConfig, grid.ColCount() - 2, false));
      ++i;
    }
  }
  ASSERT_TRUE(InvariantsHold(grid));
  grid.SetModified(false);
  ClearReports();
}

std::string GridFixture::Shape() const {
  std::string shape;
  for (const auto &line : grid.Lines) {
    if (!shape.empty()) shape += ' ';
    if (!line) {
      shape += '?';
    } else {
      shape += line->Kind == KindConfig ? "@" : std::to_string(line->Number);
    }
  }
  return shape;
}

::testing::AssertionResult InvariantsHold(const TExtStrGr &grid) {
  const std::string fault = ProgramFault(grid);
  if (fault.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fault;
}

}  // namespace vantorel::test
