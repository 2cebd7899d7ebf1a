// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "tests/cfa/CfaFixture.h"

namespace vantorel::test {
namespace {

const std::string kExamples = std::string(VANTOREL_SOURCE_DIR) + "/data/examples/";

struct ExampleRow {
  std::string file;
  std::string package;
  std::string shape;
};

// Each example loads without a message and is written back byte for byte.
TEST(CfaExamples, LoadCleanlyAndWriteBackIdentically) {
  const std::vector<ExampleRow> rows = {
      {"nand-test.cfa", "DIP4", "CSSCS"},
      {"7400-quad-nand.cfa", "DIP14", "CSSSS"},
      {"7400-floating-inputs.cfa", "DIP14", "CSSCSS"},
  };
  for (const auto &row : rows) {
    CfaFixture f;
    ASSERT_TRUE(f.file.LoadFromFile(kExamples + row.file)) << row.file;
    EXPECT_TRUE(f.Shown().empty()) << row.file;
    EXPECT_TRUE(f.gridMessages.empty()) << row.file;
    EXPECT_EQ(f.grid.PackageName, row.package) << row.file;
    EXPECT_EQ(f.Shape(), row.shape) << row.file;
    EXPECT_EQ(f.file.ProgramText(), ReadBytes(kExamples + row.file)) << row.file;
  }
}

// The level a step sets on a pin: driven, or expected from the chip.
TLevel LevelOn(TExtStrGr &grid, int col, int pin) {
  const TPinsData *cell = grid.GetCell(col, pin);
  return grid.GetLine(col)->GetPinMode(pin) == ModeOut ? cell->Stimulus : cell->Expected;
}

// The 7400 programs: ground driven low and supply high in every step, and every gate's output
// expected at the NAND of its inputs.
TEST(CfaExamples, QuadNandProgramsHoldTheTruthTable) {
  struct Gate {
    int a, b, y;
  };
  const Gate gates[] = {{1, 2, 3}, {4, 5, 6}, {9, 10, 8}, {12, 13, 11}};
  for (const std::string file : {"7400-quad-nand.cfa", "7400-floating-inputs.cfa"}) {
    CfaFixture f;
    ASSERT_TRUE(f.file.LoadFromFile(kExamples + file));
    EXPECT_EQ(f.grid.GetPinName(7), "GND");
    EXPECT_EQ(f.grid.GetPinName(14), "VCC");
    EXPECT_FALSE(f.grid.Description.empty());
    int steps = 0;
    std::set<std::pair<TLevel, TLevel>> inputs;
    for (int col = 3; col < f.grid.ColCount(); ++col) {
      if (f.grid.GetLine(col)->Kind != KindStep) continue;
      ++steps;
      EXPECT_EQ(f.grid.GetLine(col)->GetPinMode(7), ModeOut) << file;
      EXPECT_EQ(f.grid.GetCell(col, 7)->Stimulus, Level0) << file;
      EXPECT_EQ(f.grid.GetLine(col)->GetPinMode(14), ModeOut) << file;
      EXPECT_EQ(f.grid.GetCell(col, 14)->Stimulus, Level1) << file;
      for (const Gate &gate : gates) {
        const TLevel a = LevelOn(f.grid, col, gate.a);
        const TLevel b = LevelOn(f.grid, col, gate.b);
        EXPECT_EQ(f.grid.GetLine(col)->GetPinMode(gate.y), ModeIn) << file;
        EXPECT_EQ(LevelOn(f.grid, col, gate.y), a == Level1 && b == Level1 ? Level0 : Level1)
            << file << " column " << col << " pin " << gate.y;
        inputs.insert({a, b});
      }
    }
    if (file == "7400-quad-nand.cfa") {
      EXPECT_EQ(steps, 4);
      EXPECT_EQ(inputs.size(), 4u) << "all four input pairs";
    }
  }
}

TEST(CfaExamples, FloatingInputsAreReadWithPullUps) {
  CfaFixture f;
  ASSERT_TRUE(f.file.LoadFromFile(kExamples + "7400-floating-inputs.cfa"));
  ASSERT_EQ(f.Shape(), "CSSCSS");
  for (int col : {6, 7}) {
    for (int pin : {1, 2}) {
      EXPECT_EQ(f.grid.GetLine(col)->GetPinMode(pin), ModeIn);
      EXPECT_EQ(f.grid.GetCell(col, pin)->Expected, Level1);
      EXPECT_EQ(f.grid.GetCell(col, pin)->PullUp, Level1);
    }
  }
}

}  // namespace
}  // namespace vantorel::test
