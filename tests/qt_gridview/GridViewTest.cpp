// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/GridView.h"
#include "tests/qt_gridview/ViewPointer.h"

namespace vantorel {
namespace {

using Cell = std::pair<int, int>;

// A draw grid that records what the view asks of it.
class RecordingGrid : public TDrawGrid {
 public:
  std::set<Cell> drawn;
  int drawCalls = 0;
  std::vector<std::string> log;
  std::vector<unsigned char> pressed;
  std::vector<unsigned short> keysDown;
  bool refuse = false;

  void DrawCell(TCanvas &, int col, int row, const TRect &, TGridDrawState) override {
    ++drawCalls;
    drawn.insert({col, row});
  }
  bool SelectCell(int, int) override { return !refuse; }
  void KeyPress(unsigned char &key) override {
    pressed.push_back(key);
    TDrawGrid::KeyPress(key);
  }
  void KeyDown(unsigned short &key, TShiftState shift) override {
    keysDown.push_back(key);
    TDrawGrid::KeyDown(key, shift);
  }
  void DblClick() override { log.push_back("dblclick " + Text(MouseCol(), MouseRow())); }
  void ColumnMoved(int from, int to) override { log.push_back("column " + Text(from, to)); }
  void RowMoved(int from, int to) override { log.push_back("row " + Text(from, to)); }
  std::string GetEditText(int col, int row) override { return "name" + Text(col, row); }
  void SetEditText(int col, int row, const std::string &text) override {
    log.push_back("set " + Text(col, row) + " " + text);
  }

  std::string CellHint(int col, int row) const override {
    return col == 3 && row == 2 ? "Ожидалось 1, прочитано 0" : "";
  }

  static std::string Text(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
};

constexpr int kCols = 50;
constexpr int kRows = 30;
constexpr int kWidth = 30;   // every column
constexpr int kHeight = 20;  // every row
constexpr int kLine = 1;

class GridViewTest : public ::testing::Test {
 protected:
  GridViewTest() {
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    grid.SetDefaultColWidth(kWidth);
    grid.SetDefaultRowHeight(kHeight);
    grid.SetGridLineWidth(kLine);
    view.resize(400, 300);
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QApplication::processEvents();
  }

  // Paints the whole viewport now and returns the cells drawn.
  std::set<Cell> RepaintAll() {
    grid.drawn.clear();
    grid.drawCalls = 0;
    view.viewport()->repaint();
    return grid.drawn;
  }

  QPoint CenterOf(int col, int row) const { return test::CenterOf(view, col, row); }

  void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    test::SendMouse(view, type, pos, buttons);
  }

  void Drag(Cell from, Cell to) {
    const QPoint start = CenterOf(from.first, from.second);
    const QPoint end = CenterOf(to.first, to.second);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
    Mouse(QEvent::MouseMove, end, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
  }

  RecordingGrid grid;
  TGridView view{grid};
};

// The cells whose top-left corner falls inside the viewport, for a grid of equal cells with
// one fixed column and row and the given first scrolled column and row.
std::set<Cell> ExpectedVisible(int viewWidth, int viewHeight, int leftCol, int topRow) {
  std::set<Cell> cells;
  std::vector<int> cols{0}, rows{0};
  for (int c = leftCol, x = kWidth + kLine; c < kCols && x < viewWidth; ++c, x += kWidth + kLine)
    cols.push_back(c);
  for (int r = topRow, y = kHeight + kLine; r < kRows && y < viewHeight; ++r, y += kHeight + kLine)
    rows.push_back(r);
  for (int c : cols)
    for (int r : rows) cells.insert({c, r});
  return cells;
}

TEST_F(GridViewTest, PaintsOnlyTheVisibleCellsAndKeepsTheFixedOnesWhenScrolled) {
  const int w = view.viewport()->width();
  const int h = view.viewport()->height();
  EXPECT_EQ(RepaintAll(), ExpectedVisible(w, h, 1, 1));

  view.SetLeftCol(20);
  view.SetTopRow(10);
  EXPECT_EQ(view.LeftCol(), 20);
  EXPECT_EQ(view.TopRow(), 10);
  const std::set<Cell> drawn = RepaintAll();
  EXPECT_EQ(drawn, ExpectedVisible(w, h, 20, 10));
  EXPECT_TRUE(drawn.count({0, 0}) && drawn.count({0, 10}) && drawn.count({20, 0}));
  EXPECT_FALSE(drawn.count({19, 1}) || drawn.count({1, 9}));
  // The fixed cells stay where they were; the first scrolled ones follow right after them.
  EXPECT_EQ(view.CellRect(0, 0), (TRect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(view.CellRect(20, 10),
            (TRect{kWidth + kLine, kHeight + kLine, 2 * kWidth + kLine, 2 * kHeight + kLine}));
  EXPECT_FALSE(view.CellRect(19, 10).has_value());
}

TEST_F(GridViewTest, ScrollRangeEndsWithTheLastColumnWhole) {
  view.SetLeftCol(kCols);  // beyond the end: clamped
  const int w = view.viewport()->width();
  const int step = kWidth + kLine;
  const int shown = kCols - view.LeftCol();
  EXPECT_LE(step + shown * step - kLine, w) << "the last column is whole";
  EXPECT_GT(step + (shown + 1) * step - kLine, w) << "one column more would not fit";
  EXPECT_TRUE(view.CellRect(kCols - 1, 1).has_value());
}

TEST_F(GridViewTest, AnInvalidatedCellIsTheOnlyOneRepainted) {
  RepaintAll();
  grid.drawn.clear();
  grid.InvalidateCell(3, 4);
  QApplication::processEvents();
  EXPECT_EQ(grid.drawn, (std::set<Cell>{{3, 4}}));
}

struct KeyMove {
  const char *name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Cell expected;  // from (5, 5)
};

void PrintTo(const KeyMove &move, std::ostream *out) {
  *out << move.name;
}

class GridViewKeyTest : public GridViewTest, public ::testing::WithParamInterface<KeyMove> {};

TEST_P(GridViewKeyTest, KeyMovesTheCurrentCell) {
  grid.SetCurrentCell(5, 5);
  QTest::keyClick(&view, GetParam().key, GetParam().modifiers);
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), GetParam().expected);
  // The new current cell is scrolled into view.
  EXPECT_TRUE(view.CellRect(grid.Col(), grid.Row()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridViewKeyTest,
    ::testing::Values(KeyMove{"Right", Qt::Key_Right, Qt::NoModifier, {6, 5}},
                      KeyMove{"Left", Qt::Key_Left, Qt::NoModifier, {4, 5}},
                      KeyMove{"Up", Qt::Key_Up, Qt::NoModifier, {5, 4}},
                      KeyMove{"Down", Qt::Key_Down, Qt::NoModifier, {5, 6}},
                      KeyMove{"Home", Qt::Key_Home, Qt::NoModifier, {1, 5}},
                      KeyMove{"End", Qt::Key_End, Qt::NoModifier, {kCols - 1, 5}},
                      KeyMove{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, {kCols - 1, kRows - 1}},
                      KeyMove{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, {1, 1}},
                      KeyMove{"PageUp", Qt::Key_PageUp, Qt::NoModifier, {5, 1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GridViewTest, PageDownMovesByTheRowsShownWhole) {
  const int whole = (view.viewport()->height() - (kHeight + kLine) + kLine) / (kHeight + kLine);
  EXPECT_EQ(grid.PageRows(), whole);
  grid.SetCurrentCell(2, 1);
  QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_EQ(grid.Row(), 1 + whole);
}

TEST_F(GridViewTest, ARefusedMoveLeavesTheCurrentCell) {
  grid.SetCurrentCell(5, 5);
  grid.refuse = true;
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(3, 3));
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(5, 5));
}

struct TypedKey {
  const char *name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString text;
  std::vector<unsigned short> keysDown;
  std::vector<unsigned char> pressed;
};

void PrintTo(const TypedKey &key, std::ostream *out) {
  *out << key.name;
}

class GridViewCharTest : public GridViewTest, public ::testing::WithParamInterface<TypedKey> {};

TEST_P(GridViewCharTest, KeyReachesKeyDownAndKeyPressAsTheGridKnowsThem) {
  const TypedKey &c = GetParam();
  QTest::sendKeyEvent(QTest::Click, &view, c.key, c.text, c.modifiers);
  EXPECT_EQ(grid.keysDown, c.keysDown);
  EXPECT_EQ(grid.pressed, c.pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Chars, GridViewCharTest,
    ::testing::Values(
        TypedKey{"Latin", Qt::Key_A, Qt::NoModifier, "a", {0x41}, {0x61}},
        TypedKey{"Capital", Qt::Key_A, Qt::ShiftModifier, "A", {0x41}, {0x41}},
        TypedKey{"Digit", Qt::Key_1, Qt::NoModifier, "1", {0x31}, {0x31}},
        TypedKey{"Plus", Qt::Key_Plus, Qt::NoModifier, "+", {}, {0x2B}},
        TypedKey{"Cyrillic", Qt::Key_A, Qt::NoModifier, QString::fromUtf8("ф"), {0x41}, {0xF4}},
        TypedKey{
            "CyrillicYo", Qt::Key_QuoteLeft, Qt::NoModifier, QString::fromUtf8("Ё"), {}, {0xA8}},
        // Ctrl+letter from the key and modifier, whatever text the event carries.
        TypedKey{"CtrlS", Qt::Key_S, Qt::ControlModifier, "", {0x53}, {0x13}},
        TypedKey{"CtrlSWithText", Qt::Key_S, Qt::ControlModifier, "s", {0x53}, {0x13}},
        TypedKey{"CtrlDigitTypesNothing", Qt::Key_1, Qt::ControlModifier, "1", {0x31}, {}},
        TypedKey{"AltLetterTypesNothing", Qt::Key_T, Qt::AltModifier, "t", {0x54}, {}},
        TypedKey{"Enter", Qt::Key_Return, Qt::NoModifier, "\r", {0x0D}, {0x0D}},
        TypedKey{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", {0x1B}, {0x1B}},
        TypedKey{"DeleteTypesNothing", Qt::Key_Delete, Qt::NoModifier, "\x7f", {0x2E}, {}},
        TypedKey{"F2", Qt::Key_F2, Qt::NoModifier, "", {0x71}, {}},
        // Not in code page 1251: never reaches the grid's KeyPress.
        TypedKey{"Foreign", Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("中"), {}, {}},
        TypedKey{
            "ForeignOnLetterKey", Qt::Key_L, Qt::NoModifier, QString::fromUtf8("λ"), {0x4C}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GridViewTest, KeyPressHookSeesTheCharacterAndMaySwallowIt) {
  std::vector<unsigned char> seen;
  view.SetKeyPressHook([&seen](unsigned char &key) {
    seen.push_back(key);
    if (key == 'k') key = 0;
  });
  grid.SetOptions(grid.Options() | goEditing | goAlwaysShowEditor);
  QTest::keyClicks(view.InplaceEditor(), "kok");
  EXPECT_EQ(seen, (std::vector<unsigned char>{'k', 'o', 'k'}));
  EXPECT_EQ(view.InplaceEditor()->text(), "o");
}

TEST_F(GridViewTest, ResultingOnACellShowsItsHintAndElsewhereNone) {
  const auto help = [&](QPoint pos) {
    QHelpEvent event(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &event);
    return QToolTip::text().toStdString();
  };
  // A cell without a hint first: hiding a tooltip shown before would take its time.
  EXPECT_EQ(help(CenterOf(4, 2)), "");
  EXPECT_EQ(help(CenterOf(3, 2)), "Ожидалось 1, прочитано 0");
}

TEST_F(GridViewTest, ClickSelectsAnOrdinaryCellOnly) {
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(3, 2));
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(3, 2));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(0, 4));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CenterOf(6, 0));
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(3, 2));
  // A click on the line between two cells hits no cell.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(4 * (kWidth + kLine) - 1, 50));
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(3, 2));
}

TEST_F(GridViewTest, DoubleClickCallsDblClickWithTheCellUnderThePointer) {
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CenterOf(4, 3));
  ASSERT_FALSE(grid.log.empty());
  EXPECT_EQ(grid.log.back(), "dblclick 4,3");
}

struct HeaderDrag {
  const char *name;
  TGridOptions options;
  Cell from, to;
  std::vector<std::string> log;
};

void PrintTo(const HeaderDrag &drag, std::ostream *out) {
  *out << drag.name;
}

class GridViewDragTest : public GridViewTest, public ::testing::WithParamInterface<HeaderDrag> {};

TEST_P(GridViewDragTest, DraggingAFixedCellMovesItsColumnOrRowWhileTheOptionIsOn) {
  const HeaderDrag &c = GetParam();
  grid.SetOptions(grid.Options() | c.options);
  grid.SetCurrentCell(7, 7);
  Drag(c.from, c.to);
  EXPECT_EQ(grid.log, c.log);
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(7, 7)) << "a drag selects nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Drags, GridViewDragTest,
    ::testing::Values(HeaderDrag{"ColumnRight", goColMoving, {2, 0}, {5, 0}, {"column 2,5"}},
                      HeaderDrag{"ColumnLeft", goColMoving, {5, 0}, {2, 0}, {"column 5,2"}},
                      HeaderDrag{"ColumnOff", goRowMoving, {2, 0}, {5, 0}, {}},
                      HeaderDrag{"ColumnSamePlace", goColMoving, {2, 0}, {2, 0}, {}},
                      HeaderDrag{"Row", goRowMoving, {0, 2}, {0, 4}, {"row 2,4"}},
                      HeaderDrag{"RowOff", goColMoving, {0, 2}, {0, 4}, {}},
                      HeaderDrag{
                          "CornerMovesNothing", goColMoving | goRowMoving, {0, 0}, {3, 0}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GridViewTest, DraggingPastTheEdgeScrollsAndMovesThere) {
  grid.SetOptions(grid.Options() | goColMoving);
  const QPoint start = CenterOf(2, 0);
  Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  const QPoint past(view.viewport()->width() + 5, start.y());
  for (int i = 0; i < 5; ++i) Mouse(QEvent::MouseMove, past, Qt::LeftButton);
  EXPECT_EQ(view.LeftCol(), 6);
  // The target is the last column shown, even in part.
  const int lastShown = 5 + (view.viewport()->width() - 1) / (kWidth + kLine);
  Mouse(QEvent::MouseButtonRelease, past, Qt::NoButton);
  EXPECT_EQ(grid.log, (std::vector<std::string>{"column 2," + std::to_string(lastShown)}));
}

TEST_F(GridViewTest, EditorStandsOnTheCurrentCellAndFollowsIt) {
  QLineEdit *editor = view.InplaceEditor();
  EXPECT_FALSE(editor->isVisible());
  grid.SetCurrentCell(2, 3);
  grid.SetOptions(grid.Options() | goEditing | goAlwaysShowEditor);
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "name2,3");
  EXPECT_TRUE(editor->hasFocus());
  const TRect cell = *view.CellRect(2, 3);
  EXPECT_EQ(editor->geometry(), QRect(cell.Left, cell.Top, cell.Width(), cell.Height()));

  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(2, 4));
  EXPECT_EQ(editor->text(), "name2,4");
  const TRect next = *view.CellRect(2, 4);
  EXPECT_EQ(editor->geometry(), QRect(next.Left, next.Top, next.Width(), next.Height()));

  // Scrolled away, the editor hides; scrolled back, it returns.
  view.SetTopRow(10);
  EXPECT_FALSE(editor->isVisible());
  view.SetTopRow(1);
  EXPECT_TRUE(editor->isVisible());

  grid.SetOptions(grid.Options() & ~goEditing);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(view.hasFocus()) << "focus stays with the grid when the editor closes";
}

TEST_F(GridViewTest, EditorPassesTypedTextAndKeysToTheGrid) {
  QLineEdit *editor = view.InplaceEditor();
  grid.SetCurrentCell(2, 3);
  grid.SetOptions(grid.Options() | goEditing | goAlwaysShowEditor);
  grid.log.clear();
  grid.pressed.clear();
  QTest::keyClicks(editor, "ab");
  EXPECT_EQ(editor->text(), "ab");
  EXPECT_EQ(grid.pressed, (std::vector<unsigned char>{'a', 'b'}));
  EXPECT_EQ(grid.log, (std::vector<std::string>{"set 2,3 a", "set 2,3 ab"}));

  // A character outside code page 1251 reaches neither the grid nor the text.
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8("中"),
                      Qt::NoModifier);
  EXPECT_EQ(editor->text(), "ab");
  EXPECT_EQ(grid.pressed.size(), 2u);
  // Pasted or composed text loses such characters too.
  editor->selectAll();
  editor->insert(QString::fromUtf8("Я中z"));
  EXPECT_EQ(editor->text(), QString::fromUtf8("Яz"));
  EXPECT_EQ(grid.log.back(), "set 2,3 Яz");
  // A lone surrogate is no character: it goes as well, rather than turning into a '?'.
  editor->selectAll();
  editor->insert(QString::fromUtf8("Я") + QChar(0xD800) + QStringLiteral("z"));
  EXPECT_EQ(editor->text(), QString::fromUtf8("Яz"));

  // Left and Right move the caret inside the text, and the cell only from its ends.
  editor->setCursorPosition(1);
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(2, 3));
  EXPECT_EQ(editor->cursorPosition(), 0);
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_EQ(Cell(grid.Col(), grid.Row()), Cell(1, 3));

  // Enter and Escape go to KeyPress and are never typed.
  grid.pressed.clear();
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(grid.pressed, (std::vector<unsigned char>{0x0D, 0x1B}));
  EXPECT_EQ(editor->text(), "name1,3");
}

// Alt's and Meta's text would otherwise reach the line edit past KeyPress and the grid's filters.
TEST_F(GridViewTest, AltAndShortcutChordsTypeNothingIntoTheEditor) {
  QLineEdit *editor = view.InplaceEditor();
  grid.SetCurrentCell(2, 3);
  grid.SetOptions(grid.Options() | goEditing | goAlwaysShowEditor);
  const QString before = editor->text();
  grid.pressed.clear();
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_Comma, ",", Qt::AltModifier);
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_T, "t", Qt::AltModifier);
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_1, "1", Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_T, "t", Qt::MetaModifier);
  EXPECT_EQ(editor->text(), before);
  EXPECT_TRUE(grid.pressed.empty());
}

TEST_F(GridViewTest, TypingOnAnEditableGridOpensTheEditorWithTheCharacter) {
  grid.SetCurrentCell(3, 3);
  grid.SetOptions(grid.Options() | goEditing);
  EXPECT_FALSE(view.InplaceEditor()->isVisible());
  QTest::keyClicks(&view, "z");
  ASSERT_TRUE(view.InplaceEditor()->isVisible());
  EXPECT_EQ(view.InplaceEditor()->text(), "z");
  EXPECT_EQ(grid.pressed, (std::vector<unsigned char>{'z'}));
}

TEST_F(GridViewTest, FocusIsTheGridsPaintState) {
  EXPECT_TRUE(grid.Focused());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(grid.Focused());
}

TEST_F(GridViewTest, HeightLimitsAndVisibilityFollowTheGrid) {
  grid.SetHeightLimits(60, 200);
  grid.SetHeight(150);
  // The columns are wider than the view: the room of the scroll bar below the last row is added.
  const int bar = view.horizontalScrollBar()->sizeHint().height();
  EXPECT_EQ(view.minimumHeight(), 60);
  EXPECT_EQ(view.maximumHeight(), 200 + bar);
  EXPECT_EQ(view.sizeHint().height(), 150 + bar);
  view.resize(2000, view.height());
  EXPECT_EQ(view.maximumHeight(), 200);
  EXPECT_EQ(view.sizeHint().height(), 150);
  grid.SetVisible(false);
  EXPECT_FALSE(view.isVisible());
  grid.SetVisible(true);
  EXPECT_TRUE(view.isVisible());
}

}  // namespace
}  // namespace vantorel
