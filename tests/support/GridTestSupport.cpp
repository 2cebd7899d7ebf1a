#include "tests/support/GridTestSupport.h"

#include "platform/System.h"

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
  const int pins = grid.PinCount();
  const auto &lines = grid.Lines;
  if (static_cast<int>(lines.size()) != grid.ColCount() - 2) {
    return ::testing::AssertionFailure()
           << "1: " << lines.size() << " lines for ColCount " << grid.ColCount();
  }
  if (static_cast<int>(grid.PinNames.size()) != pins) {
    return ::testing::AssertionFailure() << "1: " << grid.PinNames.size() << " names";
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i]) return ::testing::AssertionFailure() << "1: line " << i << " empty";
    if (static_cast<int>(lines[i]->Pins.size()) != pins) {
      return ::testing::AssertionFailure() << "1: line " << i << " has wrong cell count";
    }
    for (const auto &cell : lines[i]->Pins) {
      if (!cell) return ::testing::AssertionFailure() << "1: line " << i << " has an empty cell";
    }
  }
  if (lines.size() < 2 || lines.front()->Kind != KindConfig || lines.back()->Kind != KindStep) {
    return ::testing::AssertionFailure() << "2: first or last line of the wrong kind";
  }
  const TStrGrLine *config = nullptr;
  int number = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TStrGrLine &line = *lines[i];
    if (line.Kind == KindConfig) {
      if (i > 0 && lines[i - 1]->Kind == KindConfig) {
        return ::testing::AssertionFailure() << "2: configurations side by side at " << i;
      }
      config = &line;
      continue;
    }
    if (line.Config != config) {
      return ::testing::AssertionFailure() << "3: step in line " << i << " has the wrong Config";
    }
    if (line.Number != ++number) {
      return ::testing::AssertionFailure()
             << "4: step in line " << i << " numbered " << line.Number << ", not " << number;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vantorel::test
