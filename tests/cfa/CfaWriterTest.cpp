// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/cfa/CfaFixture.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

const std::string kWorkedExample =
    "<head korpus=\"DIP4\" pincount=\"4\" name=\"NAND test\">\r\n"
    "<names caption=\"A,B,Y,NC\">\r\n"
    "<confa1            mask=\"1,1,0,0\">\r\n"
    "<id1  type=\"infa\"  bits=\"0,0,1,x\"\r\n"
    "                   test=\"x,x,x,x\"\r\n"
    "              resistors=\"0,0,1,0\">\r\n"
    "<id2  type=\"infa\"  bits=\"1,1,0,x\"\r\n"
    "                   test=\"x,x,x,x\"\r\n"
    "              resistors=\"0,0,1,0\">\r\n"
    "<id3  type=\"confa\" mask=\"1,0,0,0\">\r\n"
    "<id4  type=\"infa\"  bits=\"1,1,0,x\"\r\n"
    "                   test=\"x,x,x,x\"\r\n"
    "              resistors=\"0,0,1,0\">\r\n";

// Pins A and B driven, Y read with a pull-up, NC don't care.
void FillStep(TExtStrGr &grid, int col, TLevel a, TLevel b, TLevel y) {
  grid.GetCell(col, 1)->SetStimulus(a);
  grid.GetCell(col, 2)->SetStimulus(b);
  grid.GetCell(col, 3)->SetExpected(y);
  grid.GetCell(col, 3)->PullUp = Level1;
}

TEST(CfaWriter, WorkedExampleIsByteIdentical) {
  CfaFixture f;
  f.grid.InitProgram(4);
  f.grid.PackageName = "DIP4";
  f.grid.Description = "NAND test";
  const char *names[] = {"A", "B", "Y", "NC"};
  for (int pin = 1; pin <= 4; ++pin) f.grid.SetPinName(pin, names[pin - 1]);
  f.grid.GetCell(2, 1)->Mode = ModeOut;
  f.grid.GetCell(2, 2)->Mode = ModeOut;
  ASSERT_TRUE(f.grid.InsertLine(KindStep, 3, false));
  ASSERT_TRUE(f.grid.InsertLine(KindStep, 4, false));
  ASSERT_TRUE(f.grid.InsertLine(KindConfig, 4, false));
  ASSERT_EQ(f.Shape(), "CSSCS");
  f.grid.GetCell(5, 2)->Mode = ModeIn;
  FillStep(f.grid, 3, Level0, Level0, Level1);
  FillStep(f.grid, 4, Level1, Level1, Level0);
  FillStep(f.grid, 6, Level1, Level0, Level0);
  f.grid.GetCell(6, 2)->SetExpected(Level1);

  EXPECT_EQ(f.file.ProgramText(), kWorkedExample);

  const std::string path = MakeTempDir("writer") + "example.cfa";
  ASSERT_TRUE(f.file.SaveToFile(path));
  EXPECT_EQ(ReadBytes(path), kWorkedExample);
  EXPECT_TRUE(f.Shown().empty());
}

TEST(CfaWriter, ListsOpenInColumn25UpToId99AndColumn26After) {
  CfaFixture f;
  f.grid.InitProgram(2);
  while (f.grid.ColCount() - 2 < 101) {
    ASSERT_TRUE(f.grid.InsertLine(KindStep, f.grid.ColCount() - 1, false));
  }
  const std::string text = f.file.ProgramText();
  // Column of the opening quote of the line's list: the quote after its last '='.
  auto listColumn = [&text](std::size_t lineBegin) {
    const std::size_t lineEnd = text.find("\r\n", lineBegin);
    const std::size_t equals = text.rfind('=', lineEnd);
    EXPECT_EQ(text[equals + 1], '"');
    return equals + 1 - lineBegin + 1;
  };
  const std::vector<std::pair<std::string, std::size_t>> rows = {{"<confa1", 25}, {"<id1 ", 25},
                                                                 {"<id9 ", 25},   {"<id10 ", 25},
                                                                 {"<id99 ", 25},  {"<id100 ", 26}};
  for (const auto &[start, column] : rows) {
    const std::size_t at = text.find("\r\n" + start);
    ASSERT_NE(at, std::string::npos) << start;
    const std::size_t lineBegin = at + 2;
    EXPECT_EQ(listColumn(lineBegin), column) << start;
    if (start == "<confa1") continue;
    // The test= and resistors= lines of a step keep their fixed indent.
    const std::size_t testLine = text.find("\r\n", lineBegin) + 2;
    const std::size_t resistorsLine = text.find("\r\n", testLine) + 2;
    EXPECT_EQ(listColumn(testLine), 25u) << start;
    EXPECT_EQ(listColumn(resistorsLine), 25u) << start;
  }
}

TEST(CfaWriter, CyrillicTextIsWrittenInCodePage1251) {
  CfaFixture f;
  f.grid.InitProgram(1);
  f.grid.PackageName = "DIP14";
  f.grid.Description = "Проверка ИС";
  f.grid.SetPinName(1, "Вход");
  const std::string text = f.file.ProgramText();
  EXPECT_NE(text.find("name=\"\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0 \xC8\xD1\""), std::string::npos);
  EXPECT_NE(text.find("caption=\"\xC2\xF5\xEE\xE4\""), std::string::npos);
  // A character the code page lacks does not reach the file as broken bytes.
  f.grid.Description =
      "A\xE2\x88\x9E"
      "B";  // "A∞B"
  EXPECT_NE(f.file.ProgramText().find("name=\"A?B\""), std::string::npos);
}

// A package or description reaches the file inside double quotes, where a quote of its own or
// "//" (the reader's comment) would hide the rest of the file from the next load.
TEST(CfaWriter, HeadTextCannotBreakTheTagsAfterIt) {
  struct Row {
    const char *package;
    const char *description;
    const char *packageRead;
    const char *descriptionRead;
  };
  const Row rows[] = {
      {"SO\"8", "chip \"A\"", "SO 8", "chip  A "},
      {"DIP14", "see http://lab", "DIP14", "see http:/ lab"},
      {"D//", "a///b", "D/ ", "a/ /b"},
  };
  for (const Row &row : rows) {
    CfaFixture saved;
    saved.grid.InitProgram(2);
    saved.grid.PackageName = row.package;
    saved.grid.Description = row.description;
    saved.grid.SetPinName(1, "A");
    saved.grid.SetPinName(2, "B");
    saved.grid.GetCell(3, 2)->SetExpected(Level1);

    CfaFixture loaded;
    ASSERT_TRUE(loaded.file.LoadFromText(saved.file.ProgramText())) << row.description;
    EXPECT_TRUE(loaded.Shown().empty()) << row.description;
    EXPECT_EQ(loaded.grid.PackageName, row.packageRead);
    EXPECT_EQ(loaded.grid.Description, row.descriptionRead);
    EXPECT_EQ(loaded.grid.GetPinName(2), "B") << row.description;
    EXPECT_EQ(loaded.grid.GetCell(3, 2)->Expected, Level1) << row.description;
  }
}

}  // namespace
}  // namespace vantorel::test
