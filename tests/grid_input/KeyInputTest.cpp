// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and mouse of the grid in edit mode and test mode, checked against the model.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/GridTestSupport.h"

namespace vantorel {
namespace {

using test::GridFixture;
using test::InvariantsHold;
using TCellPos = std::pair<int, int>;      // column, row
using TKeys = std::vector<unsigned char>;  // code page 1251

class KeyInputTest : public GridFixture {
 protected:
  // Types each byte of keys (code page 1251) as a key press; returns what the last one left.
  unsigned char Type(const std::string &keys) {
    unsigned char key = 0;
    for (const char typed : keys) {
      key = static_cast<unsigned char>(typed);
      grid.KeyPress(key);
    }
    return key;
  }
  TCellPos Pos() const { return {grid.Col(), grid.Row()}; }
  TPinsData &Cell(int col, int row) { return *grid.GetCell(col, row); }
  void DoubleClick(int col, int row) {
    grid.MouseDownAt(col, row);
    grid.DblClickAt(col, row);
  }
};

// --- the cursor walk ---

struct TWalkCase {
  TCellPos from;
  char key;
  TCellPos to;
};

TEST_F(KeyInputTest, TypedLevelsWalkThroughTheStretchThenDownToTheNextPin) {
  // Columns: 2 @, 3 step 1, 4 step 2, 5 step 3, 6 @, 7 step 4, 8 step 5.
  const std::vector<TWalkCase> cases = {
      {{3, 2}, '1', {4, 2}},   // right along the stretch
      {{4, 2}, '0', {5, 2}},   //
      {{5, 2}, '0', {3, 3}},   // end of the stretch: next pin at its first step
      {{5, 3}, '1', {5, 3}},   // last pin of the stretch's last step: stays
      {{8, 1}, 'x', {7, 2}},   // the second stretch starts after its configuration
      {{8, 3}, '0', {8, 3}},   //
      {{4, 1}, '\r', {5, 1}},  // Enter walks the same way
      {{2, 1}, '1', {2, 2}},   // a mode: down the pins
      {{2, 3}, '0', {3, 1}},   // last pin of a configuration: row 1 of the next column
      {{6, 3}, '1', {7, 1}},   //
  };
  for (const TWalkCase &c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "key " << c.key << " at " << c.from.first << "," << c.from.second);
    Build("@###@##", 3);
    grid.SetCurrentCell(c.from.first, c.from.second);
    Type(std::string(1, c.key));
    EXPECT_EQ(Pos(), c.to);
    EXPECT_EQ(grid.Modified, c.key != '\r');
    EXPECT_TRUE(Codes().empty());
  }
}

TEST_F(KeyInputTest, LevelsAreExpectationsOnReadPinsAndStimuliOnDrivenPins) {
  Build("@##", 2);
  grid.GetCell(2, 1)->Mode = ModeOut;
  grid.SetCurrentCell(3, 1);
  EXPECT_EQ(Type("1"), kEnterChar) << "a level becomes Enter";
  EXPECT_EQ(Cell(3, 1).Stimulus, Level1);
  EXPECT_TRUE(Cell(3, 1).Driven);
  EXPECT_EQ(Cell(3, 1).Expected, LevelX);
  EXPECT_EQ(Pos(), TCellPos(4, 1));
  Type("0");
  EXPECT_EQ(Cell(4, 1).Stimulus, Level0);
  EXPECT_TRUE(Cell(4, 1).Driven);
  EXPECT_EQ(Pos(), TCellPos(3, 2));

  Type("0");  // pin 2 is read
  EXPECT_EQ(Cell(3, 2).Expected, Level0);
  EXPECT_FALSE(Cell(3, 2).Driven);
  EXPECT_EQ(Cell(3, 2).Stimulus, Level0);
  Type("1");
  EXPECT_EQ(Cell(4, 2).Expected, Level1);
  EXPECT_EQ(ModifiedCalls(), std::vector<bool>{true});
}

TEST_F(KeyInputTest, DontCareKeysLatinAndCyrillic) {
  // X x ` ~ and the Cyrillic letters on those keys: Ё ё Ч ч.
  for (const unsigned char key : TKeys{'X', 'x', '`', '~', 0xA8, 0xB8, 0xD7, 0xF7}) {
    SCOPED_TRACE(static_cast<int>(key));
    Build("@##", 2);
    Cell(3, 1).SetExpected(Level1);
    grid.SetCurrentCell(3, 1);
    unsigned char typed = key;
    grid.KeyPress(typed);
    EXPECT_EQ(Cell(3, 1).Expected, LevelX);
    EXPECT_EQ(typed, kEnterChar);
    EXPECT_EQ(Pos(), TCellPos(4, 1));
    EXPECT_TRUE(grid.Modified);
  }
}

TEST_F(KeyInputTest, PullUpKeysToggleInPlace) {
  // R r and the Cyrillic letters on that key: К к.
  for (const unsigned char key : TKeys{'R', 'r', 0xCA, 0xEA}) {
    SCOPED_TRACE(static_cast<int>(key));
    Build("@##", 2);
    grid.SetCurrentCell(3, 2);
    unsigned char typed = key;
    grid.KeyPress(typed);
    EXPECT_EQ(Cell(3, 2).PullUp, Level1);
    EXPECT_EQ(Pos(), TCellPos(3, 2)) << "the cursor does not move";
    EXPECT_TRUE(grid.Modified);
    typed = key;
    grid.KeyPress(typed);
    EXPECT_EQ(Cell(3, 2).PullUp, Level0);
  }
}

TEST_F(KeyInputTest, DontCareAndPullUpChangeNothingOnDrivenPinsAndConfigurations) {
  Build("@##", 2);
  grid.GetCell(2, 1)->Mode = ModeOut;
  Cell(3, 1).SetStimulus(Level1);
  for (const TCellPos &at : {TCellPos(3, 1), TCellPos(2, 1), TCellPos(2, 2)}) {
    for (const unsigned char key : TKeys{'x', '~', 0xF7, 'r', 0xEA, 'b', '2', ' '}) {
      SCOPED_TRACE(::testing::Message()
                   << static_cast<int>(key) << " at " << at.first << "," << at.second);
      grid.SetCurrentCell(at.first, at.second);
      unsigned char typed = key;
      grid.KeyPress(typed);
      EXPECT_EQ(Pos(), at);
    }
  }
  EXPECT_EQ(Cell(3, 1).Stimulus, Level1);
  EXPECT_EQ(Cell(3, 1).PullUp, Level0);
  EXPECT_EQ(grid.GetLine(2)->GetPinMode(1), ModeOut);
  EXPECT_EQ(grid.GetLine(2)->GetPinMode(2), ModeIn);
  EXPECT_FALSE(grid.Modified);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(KeyInputTest, ModeKeysConvertTheStretchOnlyWhenTheModeChanges) {
  Build("@##@#", 2);
  grid.GetCell(2, 1)->Mode = ModeOut;
  Cell(3, 1).SetStimulus(Level1);
  Cell(4, 1).SetStimulus(Level0);
  Cell(3, 2).SetExpected(Level1);
  Cell(6, 2).SetExpected(Level0);  // the next stretch

  grid.SetCurrentCell(2, 1);
  Type("1");  // already out
  EXPECT_EQ(Pos(), TCellPos(2, 2));
  EXPECT_EQ(Cell(3, 1).Stimulus, Level1);
  EXPECT_TRUE(Cell(3, 1).Driven);
  EXPECT_EQ(Cell(3, 1).Expected, LevelX);

  grid.SetCurrentCell(2, 1);
  Type("0");  // out -> in: the driven levels become expectations
  EXPECT_EQ(grid.GetLine(3)->GetPinMode(1), ModeIn);
  EXPECT_EQ(Cell(3, 1).Expected, Level1);
  EXPECT_EQ(Cell(4, 1).Expected, Level0);

  Type("1");  // pin 2, in -> out: defined expectations become stimuli
  EXPECT_EQ(Pos(), TCellPos(3, 1)) << "last pin: the next column, row 1";
  EXPECT_EQ(Cell(3, 2).Stimulus, Level1);
  EXPECT_TRUE(Cell(3, 2).Driven);
  EXPECT_EQ(Cell(4, 2).Stimulus, Level0);
  EXPECT_FALSE(Cell(4, 2).Driven);
  EXPECT_EQ(Cell(6, 2).Expected, Level0) << "the next configuration's steps keep theirs";
  EXPECT_FALSE(Cell(6, 2).Driven);
  EXPECT_EQ(grid.GetLine(6)->GetPinMode(2), ModeIn);
}

// --- inserts and deletes ---

struct TStructureCase {
  const char *layout;
  TCellPos at;
  char key;
  const char *shape;
  TCellPos to;
  std::vector<int> codes;
};

TEST_F(KeyInputTest, InsertAndDeleteKeys) {
  const std::vector<TStructureCase> cases = {
      {"@#", {3, 2}, '@', "@ 1 @ 2", {4, 1}, {3}},    // at the end: a step comes with it
      {"@##", {3, 2}, '@', "@ 1 @ 2", {4, 1}, {}},    // after a step
      {"@#@#", {3, 2}, '@', "@ 1 @ 2", {3, 2}, {5}},  // next to a configuration
      {"@#@#", {4, 2}, '@', "@ 1 2", {4, 2}, {}},     // on a configuration: deleted
      {"@#", {2, 2}, '@', "@ 1", {2, 2}, {6}},        // the first configuration stays
      {"@##", {2, 1}, '+', "@ 1 2 3", {3, 1}, {}},    // after a configuration: made current
      {"@##", {4, 3}, '=', "@ 1 2 3", {5, 3}, {}},    //
      {"@##", {4, 2}, '-', "@ 1", {3, 2}, {}},        // the last column goes
      {"@###", {3, 2}, '_', "@ 1 2", {3, 2}, {}},     //
      {"@#", {3, 1}, '-', "@ 1", {3, 1}, {7}},        // the only step stays
      {"@#@#", {5, 1}, '-', "@ 1 @ 2", {5, 1}, {8}},  //
  };
  for (const TStructureCase &c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.key << " on " << c.layout << " at " << c.at.first << "," << c.at.second);
    Build(c.layout, 3);
    grid.SetCurrentCell(c.at.first, c.at.second);
    Type(std::string(1, c.key));
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_EQ(Pos(), c.to);
    EXPECT_EQ(Codes(), c.codes);
    // Error 3 is the one refusal after which the insertion goes ahead.
    EXPECT_EQ(grid.Modified, c.codes.empty() || c.codes == std::vector<int>{3});
    EXPECT_TRUE(InvariantsHold(grid));
  }
}

// --- test mode ---

TEST_F(KeyInputTest, TestModeKeysAndDoubleClicksChangeNothing) {
  Build("@##@#", 2);
  Cell(3, 1).SetExpected(Level1);
  grid.SetCurrentCell(4, 2);
  grid.SetEditMode(false);
  ASSERT_TRUE(Codes().empty());
  for (const char key : std::string("+=-_@01xXrR`~\r")) {
    unsigned char typed = static_cast<unsigned char>(key);
    grid.KeyPress(typed);
  }
  DoubleClick(3, 1);
  DoubleClick(2, 1);
  DoubleClick(1, 1);
  EXPECT_EQ(Shape(), "@ 1 2 @ 3");
  EXPECT_EQ(Cell(3, 1).Expected, Level1);
  EXPECT_EQ(Cell(3, 1).PullUp, Level0);
  EXPECT_EQ(grid.GetLine(2)->GetPinMode(1), ModeIn);
  EXPECT_EQ(grid.FixedCols(), 2);
  EXPECT_EQ(Pos(), TCellPos(3, 1)) << "the clicks move the cursor, never onto a configuration";
  EXPECT_FALSE(grid.Modified);
  EXPECT_TRUE(Codes().empty());
}

struct TArrowCase {
  int from;
  unsigned short key;
  int to;
};

TEST_F(KeyInputTest, TestModeArrowsStepOverConfigurationsAndWrapAround) {
  // Columns: 2 @, 3 step 1, 4 step 2, 5 @, 6 step 3, 7 step 4.
  const std::vector<TArrowCase> cases = {
      {7, vkRight, 3},  // last column: round to the first step
      {3, vkLeft, 7},   // first step: round to the last
      {6, vkLeft, 4},   // over the configuration to the step before it
      {4, vkLeft, 3},   // the platform's own move
      {3, vkRight, 4},  //
      {4, vkRight, 6},  // onto the configuration, and on past it
      {6, vkHome, 3},   // first column is a configuration: on to the step
  };
  for (const TArrowCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " from " << c.from);
    Build("@##@##", 2);
    grid.SetEditMode(false);
    grid.SetCurrentCell(c.from, 2);
    grid.HandleKeyDown(c.key, 0);
    EXPECT_EQ(Pos(), TCellPos(c.to, 2));
    EXPECT_EQ(grid.PrevCol, c.to);
    EXPECT_EQ(grid.PrevRow, 2);
  }
}

TEST_F(KeyInputTest, TestModeNeverRestsOnAConfiguration) {
  Build("@##@#", 2);
  grid.SetCurrentCell(5, 2);
  grid.SetEditMode(false);
  EXPECT_EQ(Pos(), TCellPos(6, 2)) << "switching moves off the configuration";
  EXPECT_FALSE(grid.HasOption(goRowMoving));
  EXPECT_FALSE(grid.HasOption(goColMoving));
  grid.MouseDownAt(2, 1);
  EXPECT_EQ(Pos(), TCellPos(3, 1));
  grid.MouseDownAt(5, 2);
  EXPECT_EQ(Pos(), TCellPos(6, 2));
  EXPECT_EQ(grid.PrevCol, 6);
  grid.SetCurrentCell(1, 2);  // the window's name command is an edit-mode one
  EXPECT_FALSE(grid.NameEditing());
  EXPECT_EQ(Pos(), TCellPos(3, 2));

  grid.SetEditMode(true);
  EXPECT_TRUE(grid.HasOption(goRowMoving));
  EXPECT_TRUE(grid.HasOption(goColMoving));
  grid.MouseDownAt(5, 1);
  EXPECT_EQ(Pos(), TCellPos(5, 1)) << "edit mode may rest on a configuration";
}

// --- view keys, both modes ---

TEST_F(KeyInputTest, ZoomKeysWorkInBothModesLatinAndCyrillic) {
  for (const bool editMode : {true, false}) {
    Build("@#", 2);
    grid.SetEditMode(editMode);
    // a A Ф ф / z Z Я я / q Q Й й
    for (const unsigned char in : TKeys{'a', 'A', 0xD4, 0xF4}) {
      const int before = grid.CellSize();
      unsigned char key = in;
      grid.KeyPress(key);
      EXPECT_EQ(key, 0) << "consumed";
      EXPECT_EQ(grid.CellSize(), before + 2);
    }
    for (const unsigned char reset : TKeys{'q', 'Q', 0xC9, 0xE9}) {
      grid.SetCellSize(20);
      unsigned char key = reset;
      grid.KeyPress(key);
      EXPECT_EQ(grid.CellSize(), 30);
    }
    for (const unsigned char out : TKeys{'z', 'Z', 0xDF, 0xFF}) {
      const int before = grid.CellSize();
      unsigned char key = out;
      grid.KeyPress(key);
      EXPECT_EQ(grid.CellSize(), before - 2);
    }
  }
  EXPECT_TRUE(Codes().empty());
}

TEST_F(KeyInputTest, ZoomStopsAtItsLimits) {
  Build("@#", 2);
  grid.SetCellSize(40);
  Type("a");
  EXPECT_EQ(grid.CellSize(), 40);
  grid.SetCellSize(16);
  Type("z");
  EXPECT_EQ(grid.CellSize(), 16);
  Type("q");
  EXPECT_EQ(grid.CellSize(), 30);
}

TEST_F(KeyInputTest, ClearResultsEmptiesEveryStepInBothModes) {
  for (const unsigned char key : TKeys{'c', 'C', 0xD1, 0xF1}) {
    for (const bool editMode : {true, false}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(key) << (editMode ? " edit" : " test"));
      Build("@##@#", 2);
      for (int col = 2; col < grid.ColCount(); ++col) {
        for (int row = 1; row <= 2; ++row) Cell(col, row).Result = Level1;
      }
      grid.SetEditMode(editMode);
      unsigned char typed = key;
      grid.KeyPress(typed);
      EXPECT_EQ(typed, 0);
      for (const int col : {3, 4, 6}) {
        EXPECT_EQ(Cell(col, 1).Result, LevelX);
        EXPECT_EQ(Cell(col, 2).Result, LevelX);
      }
      EXPECT_EQ(Cell(5, 1).Result, Level1) << "configurations are left alone";
      EXPECT_EQ(ModifiedCalls(), std::vector<bool>{true});
    }
  }
}

TEST_F(KeyInputTest, TheHostSeesEveryKeyFirstAndMayConsumeIt) {
  Build("@##", 2);
  std::string seen;
  grid.OnKeyPress = [&](unsigned char &key) {
    seen += static_cast<char>(key);
    if (key == '1') key = 0;
  };
  grid.SetCurrentCell(3, 1);
  Type("10a");
  EXPECT_EQ(seen, "10a");
  EXPECT_EQ(Cell(3, 1).Expected, Level0) << "the consumed 1 did nothing";
  EXPECT_EQ(grid.CellSize(), 32);
  grid.SetCurrentCell(1, 1);
  Type("k");
  EXPECT_EQ(seen, "10ak") << "also while names are edited";
}

TEST_F(KeyInputTest, SendKeyRunsTheKeyPressHandling) {
  Build("@##", 2);
  grid.SetCurrentCell(3, 1);
  grid.SendKey('1');
  grid.SendKey('+');
  EXPECT_EQ(Cell(3, 1).Expected, Level1);
  EXPECT_EQ(Shape(), "@ 1 2 3");
  EXPECT_EQ(Pos(), TCellPos(5, 1));
  grid.SendKey('a');
  EXPECT_EQ(grid.CellSize(), 32);
}

// --- keys down and double clicks in edit mode ---

TEST_F(KeyInputTest, LeftFromTheFirstColumnStartsNameEditing) {
  Build("@##", 3);
  grid.SetCurrentCell(3, 2);
  grid.HandleKeyDown(vkLeft, 0);
  EXPECT_EQ(Pos(), TCellPos(2, 2));
  EXPECT_FALSE(grid.NameEditing());
  grid.HandleKeyDown(vkLeft, 0);
  EXPECT_EQ(Pos(), TCellPos(1, 2));
  EXPECT_TRUE(grid.NameEditing());
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_TRUE(grid.HasOption(goEditing));
  EXPECT_TRUE(grid.HasOption(goAlwaysShowEditor));
  EXPECT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.EditorText(), "pin 2");
  EXPECT_EQ(grid.SavedEditText, "pin 2");
}

TEST_F(KeyInputTest, DoubleClicksToggleCellsWithoutMovingTheCursor) {
  Build("@##", 2);
  grid.GetCell(2, 1)->Mode = ModeOut;
  std::vector<TLevel> stimuli;
  std::vector<TLevel> expectations;
  for (int click = 0; click < 3; ++click) {
    DoubleClick(3, 1);
    stimuli.push_back(Cell(3, 1).Stimulus);
    DoubleClick(4, 2);
    expectations.push_back(Cell(4, 2).Expected);
  }
  EXPECT_EQ(stimuli, (std::vector<TLevel>{Level1, Level0, Level1}));
  EXPECT_TRUE(Cell(3, 1).Driven);
  EXPECT_EQ(expectations, (std::vector<TLevel>{Level0, Level1, LevelX}));
  EXPECT_EQ(Pos(), TCellPos(4, 2));
  EXPECT_TRUE(grid.Modified);

  // A configuration cell toggles its pin's mode and converts the pin's steps.
  DoubleClick(2, 1);
  EXPECT_EQ(grid.GetLine(3)->GetPinMode(1), ModeIn);
  EXPECT_EQ(Cell(3, 1).Expected, Level1);
  DoubleClick(2, 1);
  EXPECT_EQ(grid.GetLine(3)->GetPinMode(1), ModeOut);
  EXPECT_EQ(Pos(), TCellPos(2, 1));

  // Headers and numbers do nothing; a name starts name editing on it.
  DoubleClick(3, 0);
  DoubleClick(0, 2);
  EXPECT_EQ(Cell(3, 1).Stimulus, Level1);
  EXPECT_FALSE(grid.NameEditing());
  DoubleClick(1, 2);
  EXPECT_EQ(Pos(), TCellPos(1, 2));
  EXPECT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.EditorText(), "pin 2");
}

}  // namespace
}  // namespace vantorel
