// SPDX-License-Identifier: GPL-3.0-or-later
// Pin-name editing: the name cleaning, keys typed into the editor, Enter and Escape, and how
// name editing ends.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "tests/support/GridTestSupport.h"

namespace vantorel {
namespace {

using test::GridFixture;

struct TCleanCase {
  const char *typed;
  const char *stored;
};

TEST(CleanPinNameTest, CutsReplacesAndTrims) {
  // The cut comes before the trim. " ABCDEFGHIJKLMN" has 15 characters, so its first ten, space
  // included, are kept and ".." is added; trimming then leaves "ABCDEFGHI..", 11 characters
  // instead of 12.
  const std::vector<TCleanCase> cases = {
      {"Clk", "Clk"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},     // 12 characters fit
      {"ABCDEFGHIJKLM", "ABCDEFGHIJ.."},    // 13 do not
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJ.."},  //
      {"АБВГДЕЖЗИЙКЛМНО", "АБВГДЕЖЗИЙ.."},  // characters, not bytes
      {"ВходДанных", "ВходДанных"},         // 10 Cyrillic letters, 20 bytes
      {"a,b/c\"d", "a b c d"},              // the file's list separators
      {"  In 1  ", "In 1"},                 // inner spaces stay
      {"\t\x01Q\r\n", "Q"},                 // control characters at the ends
      {",A,", "A"},                         // replaced, then trimmed
      {"   ", ""},
      {"", ""},
      {" ABCDEFGHIJKLMN", "ABCDEFGHI.."},  // cut first, then trimmed
      {"ABCDEFGHIJ, KLM", "ABCDEFGHIJ.."},
  };
  for (const TCleanCase &c : cases) {
    EXPECT_EQ(CleanPinName(c.typed), c.stored) << "typed \"" << c.typed << "\"";
  }
}

class NameEditingTest : public GridFixture {
 protected:
  // Types text (UTF-8) into the open editor as the view does: each character goes through the
  // grid's key press first and is inserted unless consumed. The editor opens with its text
  // selected, so the first character replaces it.
  void TypeIntoEditor(const std::string &text) {
    // Starts empty on each call, so a second call on the same open editor replaces the earlier
    // text instead of extending it.
    std::string typed;
    for (size_t at = 0; at < text.size();) {
      size_t length = 1;
      // UTF-8 continuation bytes have the form 10xxxxxx, so they are gathered onto their lead
      // byte: "Ф" is D0 A4 and gives length 2.
      while (at + length < text.size() &&
             (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
        ++length;
      }
      const std::string character = text.substr(at, length);
      at += length;
      const std::optional<std::string> byte = Utf8ToCp1251(character);
      // A fatal assertion returns from this helper only; the calling test carries on. Text passed
      // here must map to one code page 1251 byte per character.
      ASSERT_TRUE(byte && byte->size() == 1) << character;
      unsigned char key = static_cast<unsigned char>((*byte)[0]);
      grid.KeyPress(key);
      ASSERT_TRUE(grid.EditorMode());
      if (key == 0) continue;
      // Built from key after the grid has seen it, so a key the handler changed would be inserted
      // in its changed form.
      typed += Cp1251ToUtf8(std::string(1, static_cast<char>(key)));
      // The grid gets the whole text so far, not just the new character.
      grid.EditorTextEdited(typed);
    }
  }
  void Press(unsigned char key) { grid.KeyPress(key); }
  // Column 1 holds the names and the row is the pin number, so moving the cursor there is enough
  // to open the editor.
  void StartAt(int pin) {
    grid.SetCurrentCell(1, pin);
    ASSERT_TRUE(grid.NameEditing());
    ASSERT_TRUE(grid.EditorMode());
  }
};

TEST_F(NameEditingTest, ATypedNameIsStoredCleanedWhileTheEditorShowsItAsTyped) {
  Build("@#", 3);
  StartAt(2);
  TypeIntoEditor("ABCDEFGHIJKLMNO");
  EXPECT_EQ(grid.GetPinName(2), "ABCDEFGHIJ..");
  EXPECT_EQ(grid.EditorText(), "ABCDEFGHIJKLMNO");
  // Fifteen characters were typed, yet only one notification is recorded.
  EXPECT_EQ(ModifiedCalls(), std::vector<bool>{true});

  TypeIntoEditor(" a,b/c\"d ");
  EXPECT_EQ(grid.GetPinName(2), "a b c d");
  EXPECT_EQ(grid.GetPinName(1), "pin 1");
}

TEST_F(NameEditingTest, LettersTypedIntoANameAreNotCommands) {
  Build("@##", 2);
  StartAt(1);
  // Exactly 12 characters, so the name is stored uncut. Ф comes last because it also zooms in:
  // handled as a command after q, it would leave the size at 32.
  TypeIntoEditor("az+-@10xrcqФ");
  EXPECT_EQ(grid.GetPinName(1), "az+-@10xrcqФ");
  EXPECT_EQ(grid.CellSize(), 30);
  EXPECT_EQ(Shape(), "@ 1 2");
  EXPECT_EQ(grid.GetCell(3, 1)->Expected, LevelX);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(NameEditingTest, SentViewKeysStillWorkWhileNamesAreEdited) {
  Build("@##", 2);
  grid.GetCell(3, 1)->Result = Level1;
  StartAt(1);
  // Unlike KeyPress in the test above, SendKey makes the same letter act as a command instead of
  // name text.
  grid.SendKey('a');
  EXPECT_EQ(grid.CellSize(), 32);
  grid.SendKey('c');
  EXPECT_EQ(grid.GetCell(3, 1)->Result, LevelX);
  grid.SendKey('+');
  grid.SendKey('1');
  EXPECT_EQ(Shape(), "@ 1 2") << "editing keys do nothing on the name column";
  EXPECT_EQ(grid.GetPinName(1), "pin 1");
  EXPECT_TRUE(grid.NameEditing());
}

TEST_F(NameEditingTest, CharactersOutsideTheFilesCodePageAreDropped) {
  Build("@#", 2);
  StartAt(1);
  // Called directly because TypeIntoEditor asserts on characters without a code page byte. The
  // literals are split since a hex escape would otherwise take in the following B or C as more
  // digits.
  grid.EditorTextEdited(
      "A\xF0\x9F\x98\x80"
      "B\xE2\x86\x92"
      "C\xFF");  // emoji, arrow, bad byte
  EXPECT_EQ(grid.GetPinName(1), "ABC");
  // C0 AC decodes to 2C, the comma, in two bytes instead of one; it is therefore replaced by a
  // space, not dropped.
  grid.EditorTextEdited(
      "A\xC0\xAC"
      "B");  // an over-long comma is still a comma
  EXPECT_EQ(grid.GetPinName(1), "A B");
  grid.EditorTextEdited("Ёж №5");
  EXPECT_EQ(grid.GetPinName(1), "Ёж №5");
}

TEST_F(NameEditingTest, EscapeRestoresTheNameTheEditorOpenedWith) {
  Build("@#", 2);
  // Set before the editor opens, because Escape goes back to the text present at opening.
  grid.SetPinName(2, "Data");
  StartAt(2);
  TypeIntoEditor("Zzz");
  ASSERT_EQ(grid.GetPinName(2), "Zzz");
  Press(kEscapeChar);
  EXPECT_EQ(grid.GetPinName(2), "Data");
  EXPECT_TRUE(grid.EditorMode()) << "the editor opens again";
  EXPECT_EQ(grid.EditorText(), "Data");
  EXPECT_EQ(grid.SavedEditText, "Data");
  TypeIntoEditor("Q");
  EXPECT_EQ(grid.GetPinName(2), "Q");
}

TEST_F(NameEditingTest, TheUnchangedNameLeavesTheProgramUnmodified) {
  Build("@#", 3);
  StartAt(1);
  // An edit that leaves the text equal to the stored name must not set Modified.
  grid.EditorTextEdited("pin 1");
  Press(kEnterChar);
  Press(kEnterChar);
  EXPECT_FALSE(grid.Modified);
  EXPECT_EQ(grid.GetPinName(1), "pin 1");
}

TEST_F(NameEditingTest, EnterWalksDownThePinsAndLeavesFromTheLast) {
  Build("@##", 3);
  StartAt(1);
  TypeIntoEditor("A");
  Press(kEnterChar);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.EditorText(), "pin 2");
  TypeIntoEditor("B");
  Press(kEnterChar);
  TypeIntoEditor("C");
  // On the last pin, Enter goes to column 2, row 1, which closes the editor and restores the
  // second fixed column.
  Press(kEnterChar);
  EXPECT_EQ(grid.PinNames, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_FALSE(grid.NameEditing());
  EXPECT_EQ(grid.FixedCols(), 2);
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_FALSE(grid.HasOption(goEditing));
  EXPECT_FALSE(grid.HasOption(goAlwaysShowEditor));
}

TEST_F(NameEditingTest, EnterOpensAClosedEditor) {
  Build("@#", 2);
  StartAt(2);
  // Closes the editor while the cursor stays on the name. The next Enter only reopens it; a
  // further step from pin 2, the last, would leave the column.
  grid.HideEditor();
  Press(kEnterChar);
  EXPECT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.Row(), 2);
}

TEST_F(NameEditingTest, MovingToALineOrIntoTestModeEndsNameEditingAndKeepsTheName) {
  Build("@##@#", 2);
  StartAt(1);
  TypeIntoEditor("Q1");
  grid.SetCurrentCell(4, 1);
  EXPECT_EQ(grid.GetPinName(1), "Q1");
  EXPECT_FALSE(grid.NameEditing());
  EXPECT_EQ(grid.FixedCols(), 2);

  StartAt(2);
  TypeIntoEditor("Rx");
  // The cursor is still in the name column here, so the switch itself has to end editing. Column 2
  // is a configuration, hence column 3, with the row kept.
  grid.SetEditMode(false);
  EXPECT_EQ(grid.GetPinName(2), "Rx");
  EXPECT_FALSE(grid.NameEditing());
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(grid.Col(), 3) << "test mode starts on the first step, not on a configuration";
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_FALSE(grid.HasOption(goRowMoving));
}

}  // namespace
}  // namespace vantorel
