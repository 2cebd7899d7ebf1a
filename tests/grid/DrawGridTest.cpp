// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/DrawGrid.h"

namespace vantorel {
namespace {

// A grid that logs its handlers, as a derived grid would see them.
class LoggingGrid : public TDrawGrid {
 public:
  std::vector<std::string> log;
  bool refuse = false;

  bool SelectCell(int col, int row) override {
    log.push_back("select " + Cell(col, row));
    return !refuse;
  }
  void Click() override { log.push_back("click " + Cell(Col(), Row())); }
  std::string GetEditText(int col, int row) override {
    log.push_back("get " + Cell(col, row));
    return "text " + Cell(col, row);
  }
  void SetEditText(int col, int row, const std::string &text) override {
    log.push_back("set " + Cell(col, row) + " " + text);
  }
  void ColumnMoved(int from, int to) override {
    log.push_back("column " + std::to_string(from) + ">" + std::to_string(to));
  }
  void DrawCell(TCanvas &canvas, int col, int row, const TRect &, TGridDrawState state) override {
    log.push_back("draw " + Cell(col, row) + " state " + std::to_string(state) + " brush " +
                  std::to_string(canvas.BrushColor()));
  }

 private:
  static std::string Cell(int col, int row) {
    return std::to_string(col) + "," + std::to_string(row);
  }
};

class CountingListener : public TDrawGridListener {
 public:
  int current = 0, editor = 0, all = 0;
  void CurrentCellChanged() override { ++current; }
  void EditorChanged() override { ++editor; }
  void InvalidateAll() override { ++all; }
};

class DrawGridTest : public ::testing::Test {
 protected:
  DrawGridTest() {
    grid.SetColCount(6);
    grid.SetRowCount(4);
    grid.SetListener(&listener);
    grid.log.clear();
  }
  LoggingGrid grid;
  CountingListener listener;
};

TEST_F(DrawGridTest, MovingTheCurrentCellAsksSelectCellThenClicks) {
  grid.SetCurrentCell(3, 2);
  EXPECT_EQ(grid.log, (std::vector<std::string>{"select 3,2", "click 3,2"}));
  EXPECT_EQ(listener.current, 1);

  grid.log.clear();
  grid.refuse = true;
  grid.SetCol(4);
  EXPECT_EQ(grid.log, std::vector<std::string>{"select 4,2"});
  EXPECT_EQ(grid.Col(), 3);

  grid.log.clear();
  grid.SetCurrentCell(3, 2);  // already current
  grid.SetCurrentCell(6, 1);  // outside
  EXPECT_TRUE(grid.log.empty());
}

TEST_F(DrawGridTest, ShrinkingMovesTheCurrentCellSilently) {
  grid.SetCurrentCell(5, 3);
  grid.log.clear();
  grid.SetColCount(4);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_TRUE(grid.log.empty());
}

TEST_F(DrawGridTest, AlwaysShownEditorFollowsTheCurrentCell) {
  grid.SetCurrentCell(2, 1);
  grid.log.clear();
  grid.SetOptions(grid.Options() | goEditing | goAlwaysShowEditor);
  EXPECT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.EditorText(), "text 2,1");

  grid.EditorTextEdited("typed");
  grid.SetRow(2);
  EXPECT_EQ(grid.log, (std::vector<std::string>{"get 2,1", "set 2,1 typed", "select 2,2",
                                                "set 2,1 typed", "get 2,2", "click 2,2"}));
  EXPECT_EQ(grid.EditorText(), "text 2,2");

  grid.log.clear();
  grid.ExcludeOption(goEditing);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(grid.log, std::vector<std::string>{"set 2,2 text 2,2"});
  grid.EditorTextEdited("ignored while closed");
  EXPECT_EQ(grid.log.size(), 1u);
}

TEST_F(DrawGridTest, EditorNeverOpensOnAFixedCell) {
  grid.SetCurrentCell(0, 0);
  grid.SetOptions(grid.Options() | goEditing);
  grid.ShowEditor();
  EXPECT_FALSE(grid.EditorMode());
}

TEST_F(DrawGridTest, MoveColumnMovesWidthsAndCurrentColumn) {
  for (int col = 0; col < 6; ++col) grid.SetColWidth(col, 10 + col);
  grid.SetCurrentCell(2, 1);
  grid.log.clear();
  ASSERT_TRUE(grid.MoveColumn(2, 4));
  EXPECT_EQ(grid.log, std::vector<std::string>{"column 2>4"});
  EXPECT_EQ(grid.Col(), 4);
  const int want[] = {10, 11, 13, 14, 12, 15};
  for (int col = 0; col < 6; ++col) EXPECT_EQ(grid.ColWidth(col), want[col]) << col;

  EXPECT_FALSE(grid.MoveColumn(0, 3)) << "fixed";
  EXPECT_FALSE(grid.MoveColumn(3, 3));
  EXPECT_FALSE(grid.MoveColumn(3, 6));
  EXPECT_EQ(grid.log.size(), 1u);

  grid.SetDefaultColWidth(25);
  for (int col = 0; col < 6; ++col) EXPECT_EQ(grid.ColWidth(col), 25);
}

TEST_F(DrawGridTest, ArrowKeysStayAmongOrdinaryCells) {
  grid.SetCurrentCell(1, 1);
  struct Step {
    unsigned short key;
    TShiftState shift;
    int col, row;
  };
  const Step steps[] = {{vkLeft, 0, 1, 1}, {vkUp, 0, 1, 1},        {vkRight, 0, 2, 1},
                        {vkEnd, 0, 5, 1},  {vkRight, 0, 5, 1},     {vkDown, 0, 5, 2},
                        {vkNext, 0, 5, 3}, {vkHome, ssCtrl, 1, 1}, {vkEnd, ssCtrl, 5, 3},
                        {vkPrior, 0, 5, 1}};
  for (const Step &s : steps) {
    grid.HandleKeyDown(s.key, s.shift);
    EXPECT_EQ(grid.Col(), s.col) << "key " << s.key;
    EXPECT_EQ(grid.Row(), s.row) << "key " << s.key;
  }
  grid.OnKeyDown = [](unsigned short &key, TShiftState) { key = 0; };
  grid.HandleKeyDown(vkLeft, 0);
  EXPECT_EQ(grid.Col(), 5) << "a consumed key does not move";
}

TEST_F(DrawGridTest, PaintCellGivesThePlatformBackground) {
  TRecordingCanvas canvas;
  grid.SetCurrentCell(2, 2);
  TFont font;
  font.Size = 14;
  grid.SetFont(font);
  const TRect rect{0, 0, 30, 30};
  struct Case {
    int col, row;
    bool focused;
    TColor brush;
    TGridDrawState state;
  };
  const Case cases[] = {{0, 2, false, clBtnFace, gdFixed},
                        {2, 0, true, clBtnFace, gdFixed},
                        {3, 2, false, clWindow, 0},
                        {2, 2, false, clHighlight, gdSelected},
                        {2, 2, true, clWindow, gdSelected | gdFocused}};
  for (const Case &c : cases) {
    grid.SetFocused(c.focused);
    canvas.Clear();
    grid.log.clear();
    grid.PaintCell(canvas, c.col, c.row, rect);
    const auto fills = canvas.OpsOf(TRecordingCanvas::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].brush, c.brush) << c.col << "," << c.row;
    EXPECT_EQ(fills[0].rect, rect);
    EXPECT_EQ(canvas.Font().Size, 14);
    EXPECT_EQ(canvas.Font().Color, c.brush == clHighlight ? clHighlightText : clWindowText);
    EXPECT_EQ(grid.log,
              std::vector<std::string>{"draw " + std::to_string(c.col) + "," +
                                       std::to_string(c.row) + " state " + std::to_string(c.state) +
                                       " brush " + std::to_string(c.brush)});
  }
}

TEST_F(DrawGridTest, HeightStaysWithinItsLimits) {
  grid.SetHeightLimits(60, 200);
  grid.SetHeight(500);
  EXPECT_EQ(grid.Height(), 200);
  grid.SetHeight(10);
  EXPECT_EQ(grid.Height(), 60);
  grid.SetHeightLimits(0, 0);
  grid.SetHeight(500);
  EXPECT_EQ(grid.Height(), 500);
}

TEST(RecordingCanvasTest, KeepsStateWithEachOperation) {
  TRecordingCanvas canvas;
  canvas.SetBrushColor(0x99FF99);
  canvas.Font().Bold = true;
  canvas.TextRect({0, 0, 30, 30}, 3, 2, "1");
  canvas.SetPenColor(clMaroon);
  canvas.SetPenWidth(3);
  canvas.MoveTo(1, 1);
  canvas.LineTo(1, 28);
  canvas.LineTo(28, 28);
  const auto texts = canvas.OpsOf(TRecordingCanvas::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].brush, 0x99FF99u);
  EXPECT_TRUE(texts[0].font.Bold);
  EXPECT_EQ(texts[0].x, 3);
  const auto lines = canvas.OpsOf(TRecordingCanvas::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].x, 1);
  EXPECT_EQ(lines[1].y, 28);
  EXPECT_EQ(lines[1].x2, 28);
  EXPECT_EQ(lines[1].pen, clMaroon);
  EXPECT_EQ(lines[1].penWidth, 3);
}

}  // namespace
}  // namespace vantorel
