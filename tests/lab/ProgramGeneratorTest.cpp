// SPDX-License-Identifier: GPL-3.0-or-later
// Generated reference programs: valid for the program's rules, passed by the good chip, failed
// by the chip with any of its pins stuck, and covering what they claim.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "files/CFAFileUnit.h"
#include "lab/ModelBench.h"
#include "lab/ProgramGenerator.h"
#include "platform/DataFiles.h"
#include "platform/Dialogs.h"
#include "chip/ChipLibrary.h"
#include "tests/lab/LabTestSupport.h"
#include "tests/support/ProgramInvariants.h"

namespace vantorel::lab {
namespace {

using test::Chip;
using test::LibraryChipNames;

TGeneratedProgram Generate(const chip::TChipModel &chip, TExtStrGr &grid) {
  std::string error;
  auto program = GenerateProgram(chip, grid, error);
  if (!program) throw std::runtime_error(error);
  return *program;
}

chip::TPackage PackageOf(const chip::TChipModel &chip) {
  std::string error;
  auto package =
      VirtualTesterPackage(FindDataPath("tipdevice.ini"), GeneratedPackageName(chip), error);
  if (!package) throw std::runtime_error(error);
  return *package;
}

// The numbers of the steps where some pin disagreed; with outputsOnly, some pin the program
// reads (a driven input reading back its stuck level shows nothing of the chip's work).
std::vector<int> FailingSteps(const TModelBench &bench, TExtStrGr &grid, const TFault &fault,
                              bool outputsOnly = false) {
  bench.Run(grid, fault);
  const TStepBits bits = bench.BitsFor(grid);
  const TStrGrLine &config = *grid.GetLine(kFirstLineColumn);
  std::vector<int> failing;
  for (int col = kFirstLineColumn; col < grid.ColCount(); ++col) {
    const TStrGrLine &line = *grid.GetLine(col);
    if (line.Kind != KindStep) continue;
    const std::vector<int> pins = MismatchedPins(line, bits, grid.PinCount());
    if (std::any_of(pins.begin(), pins.end(), [&](int pin) {
          return !outputsOnly || config.GetPin(pin - 1)->Mode == ModeIn;
        }))
      failing.push_back(line.Number);
  }
  return failing;
}

class EveryLibraryChip : public testing::TestWithParam<std::string> {};

// Saved and read back it is a valid program naming its chip; the good chip passes every step;
// each signal pin stuck at 0 and at 1 fails some step on an output (holds and disabled outputs
// included), not only where the stuck input itself reads back wrong.
TEST_P(EveryLibraryChip, ProgramIsValidPassesTheChipAndCatchesEveryStuckPin) {
  const chip::TChipModel chip = Chip(GetParam());
  TExtStrGr generated;
  Generate(chip, generated);

  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &generated;
  const std::string text = file.ProgramText();
  TExtStrGr grid;
  file.Grid = &grid;
  ASSERT_TRUE(file.LoadFromText(text));
  EXPECT_TRUE(dialogs.Calls().empty()) << dialogs.Calls().front().text;
  EXPECT_EQ(test::ProgramFault(grid), "");
  EXPECT_EQ(file.ProgramText(), text);
  EXPECT_EQ(grid.PackageName, GeneratedPackageName(chip));
  EXPECT_TRUE(grid.Description.starts_with(grid.PackageName + ", " + chip.Name() + ", "))
      << grid.Description;

  const TModelBench bench(chip, PackageOf(chip));
  EXPECT_EQ(FailingSteps(bench, grid, {}), std::vector<int>{});
  for (int pin = 1; pin <= chip.PinCount(); ++pin) {
    const chip::TPinKind kind = chip.Pin(pin).kind;
    if (kind == chip::TPinKind::NotConnected) continue;
    EXPECT_EQ(
        grid.GetLine(kFirstLineColumn)->GetPin(pin - 1)->Mode,
        kind == chip::TPinKind::Output || kind == chip::TPinKind::OpenCollector ? ModeIn : ModeOut)
        << "pin " << pin;
    if (kind == chip::TPinKind::Vcc || kind == chip::TPinKind::Gnd) continue;
    for (auto stuck : {TFault::TKind::StuckAt0, TFault::TKind::StuckAt1})
      EXPECT_NE(FailingSteps(bench, grid, {stuck, pin}, true), std::vector<int>{})
          << "pin " << pin << " stuck at " << (stuck == TFault::TKind::StuckAt1);
  }
}

INSTANTIATE_TEST_SUITE_P(Library, EveryLibraryChip, testing::ValuesIn(LibraryChipNames()),
                         [](const auto &info) { return info.param; });

// The levels a step drives on the given pins, as "0110".
std::string Driven(TExtStrGr &grid, int step, const std::vector<int> &pins) {
  std::string levels;
  for (int pin : pins)
    levels += grid.FindStep(step)->GetPin(pin - 1)->Stimulus == Level1 ? '1' : '0';
  return levels;
}

TEST(ProgramGenerator, RunsTheGatesOfAChipSideBySideThroughEveryCombination) {
  TExtStrGr grid;
  const TGeneratedProgram program = Generate(Chip("7400"), grid);
  ASSERT_EQ(program.steps, 4);
  ASSERT_EQ(program.blocks.size(), 4u);
  EXPECT_EQ(program.blocks[0].inputs, (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(program.blocks[0].outputs, std::vector<std::string>{"Y1"});
  const std::vector<std::pair<int, int>> gates{{1, 2}, {4, 5}, {9, 10}, {12, 13}};
  for (const auto &[a, b] : gates) {
    std::set<std::string> seen;
    for (int step = 1; step <= 4; ++step) seen.insert(Driven(grid, step, {a, b}));
    EXPECT_EQ(seen.size(), 4u) << "gate on pins " << a << ", " << b;
  }
  // Y1 = NAND: only 11 gives 0.
  for (int step = 1; step <= 4; ++step)
    EXPECT_EQ(grid.FindStep(step)->GetPin(2)->Expected,
              Driven(grid, step, {1, 2}) == "11" ? Level0 : Level1);
  EXPECT_EQ(grid.GetPinName(3), "Y1");
  EXPECT_EQ(grid.GetPinName(14), "VCC");
  EXPECT_EQ(grid.Description, "DIP14, 7400, generated, ");
}

TEST(ProgramGenerator, ReadsOpenCollectorOutputsWithTheirPullUpsOn) {
  TExtStrGr grid;
  Generate(Chip("7403"), grid);
  for (int step = 1; step <= grid.LastStepNumber(); ++step) {
    EXPECT_EQ(grid.FindStep(step)->GetPin(2)->PullUp, Level1);
    EXPECT_EQ(grid.FindStep(step)->GetPin(0)->PullUp, Level0);
  }
}

// A 3-state output is read with its pull-up, so that disabled (1) differs from driving 0, and
// its enable is a block input tried at both levels.
TEST(ProgramGenerator, ReadsThreeStateOutputsWithPullUpsAndDisablesThem) {
  TExtStrGr grid;
  const TGeneratedProgram program = Generate(Chip("74125"), grid);
  ASSERT_EQ(program.blocks.size(), 4u);
  EXPECT_EQ(program.blocks[0].inputs, (std::vector<std::string>{"G1", "A1"}));
  std::set<std::string> seen;  // G1 A1 and the level Y1 is expected at
  for (int step = 1; step <= grid.LastStepNumber(); ++step) {
    const TPinsData &y1 = *grid.FindStep(step)->GetPin(2);
    EXPECT_EQ(y1.PullUp, Level1) << "step " << step;
    seen.insert(Driven(grid, step, {1, 2}) + (y1.Expected == Level1 ? "1" : "0"));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"000", "011", "101", "111"}));
}

// Where the state walk leaves a stuck pin unseen on the outputs, steps found on the model are
// added, and the description and the summary say so. For a latch that is a hold: the enable
// off while D differs from what Q keeps.
TEST(ProgramGenerator, AddsFaultDirectedStepsForALatchHoldAndSaysSo) {
  TExtStrGr grid;
  const TGeneratedProgram program = Generate(Chip("7475"), grid);
  ASSERT_EQ(program.blocks.size(), 2u);
  for (const TGeneratedBlock &block : program.blocks) {
    EXPECT_GT(block.faultDirectedSteps, 0);
    EXPECT_EQ(block.uncaughtStuckPins, std::vector<std::string>{});
  }
  EXPECT_NE(grid.Description.find("steps found on the model to catch a stuck pin"),
            std::string::npos)
      << grid.Description;
  const std::vector<std::string> lines = CoverageLines(program);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
    return line.find("(fault-directed)") != std::string::npos;
  }));
  // Pins: C12 13, D1 2, Q1 16, D2 3, Q2 15.
  bool held = false;
  for (int step = 1; step <= grid.LastStepNumber(); ++step) {
    const TStrGrLine &line = *grid.FindStep(step);
    auto level = [&](int pin) { return line.GetPin(pin - 1)->Stimulus; };
    auto expected = [&](int pin) { return line.GetPin(pin - 1)->Expected; };
    held = held || (level(13) == Level0 && (level(2) != expected(16) || level(3) != expected(15)));
  }
  EXPECT_TRUE(held) << "no step changes D while the latch is closed";
}

// A block of more inputs than are tried in every combination gets fewer vectors, and the
// description says so.
TEST(ProgramGenerator, SaysWhatItChoseWhereABlockHasTooManyInputs) {
  const chip::TChipModel chip = Chip("74151");
  TExtStrGr grid;
  const TGeneratedProgram program = Generate(chip, grid);
  ASSERT_EQ(program.blocks.size(), 1u);
  const TGeneratedBlock &block = program.blocks[0];
  ASSERT_GT(static_cast<int>(block.inputs.size()), kMaxExhaustiveInputs);
  EXPECT_LT(block.combinations, block.allCombinations);
  EXPECT_EQ(program.steps, block.combinations);
  EXPECT_NE(grid.Description.find(std::to_string(block.combinations) + " of " +
                                  std::to_string(block.allCombinations)),
            std::string::npos)
      << grid.Description;
  EXPECT_EQ(grid.Description.find(',', grid.Description.find("generated")),
            grid.Description.rfind(", "))
      << "the note keeps the description's four fields: " << grid.Description;
}

struct TSequentialCase {
  const char *chip;
  size_t blocks;
  int statesPerBlock;
  int asynchronousRules;
  int minClockEdges;
};

class SequentialChip : public testing::TestWithParam<TSequentialCase> {};

// Every memory state is reached and every set and clear shown changing one, starting from a
// set or clear as a real chip powers up in any state.
TEST_P(SequentialChip, ReachesEveryStateAndShowsEverySetAndClear) {
  const TSequentialCase &row = GetParam();
  TExtStrGr grid;
  const TGeneratedProgram program = Generate(Chip(row.chip), grid);
  ASSERT_EQ(program.blocks.size(), row.blocks);
  for (const TGeneratedBlock &block : program.blocks) {
    EXPECT_EQ(block.statesReached, row.statesPerBlock);
    EXPECT_FALSE(block.statesCut);
    EXPECT_EQ(block.asynchronousShown, row.asynchronousRules);
    EXPECT_EQ(block.asynchronousRules, row.asynchronousRules);
    EXPECT_GE(block.clockEdges, row.minClockEdges);
    EXPECT_TRUE(block.startsFromReset);
  }
}

INSTANTIATE_TEST_SUITE_P(Chips, SequentialChip,
                         testing::Values(TSequentialCase{"7474", 2, 2, 2, 2},
                                         TSequentialCase{"74161", 1, 16, 1, 16},
                                         TSequentialCase{"7493", 1, 16, 1, 16}),
                         [](const auto &info) { return std::string(info.param.chip); });

TEST(ProgramGenerator, RefusesAPackageWithFewerPinsThanTheChip) {
  const chip::TChipModel chip = Chip("74161");
  chip::TPackage small = PackageOf(Chip("7400"));
  TExtStrGr grid;
  std::string error;
  EXPECT_FALSE(GenerateProgram(chip, small, grid, error));
  EXPECT_NE(error.find("DIP14"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantorel::lab
