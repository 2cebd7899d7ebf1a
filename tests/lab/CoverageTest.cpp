// SPDX-License-Identifier: GPL-3.0-or-later
// Grading programs by the faults they catch, on small 7400 programs whose detected and missed
// faults are worked out by hand from the socket's wiring rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "files/CFAFileUnit.h"
#include "lab/Coverage.h"
#include "lab/CoverageText.h"
#include "platform/Dialogs.h"
#include "chip/ChipLibrary.h"
#include "tests/lab/LabTestSupport.h"
#include "tests/support/Program7400.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::lab {
namespace {

using test::Chip;

using TKind = TFault::TKind;
using THintKind = TMissHint::TKind;

TModelBench Bench(const chip::TChipModel &chip, const std::string &package) {
  std::string error;
  auto found = VirtualTesterPackage(test::ShippedPackageTable(), package, error);
  if (!found) throw std::runtime_error(error);
  return TModelBench(chip, *found);
}

// A 7400 program that powers the chip and tests gate 1 only: A1 and B1 driven through the
// given input pairs, Y1 read and expected; every other pin read and left unchecked.
void BuildGate1Program(TExtStrGr &grid, const std::vector<std::pair<bool, bool>> &inputs) {
  grid.InitProgram(14);
  grid.PackageName = "DIP14";
  for (int pin : {1, 2, 7, 14}) grid.GetCell(kFirstLineColumn, pin)->Mode = ModeOut;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) grid.InsertLine(KindStep, 0, true);
    const int col = grid.ColCount() - 1;
    const auto [a, b] = inputs[i];
    grid.GetCell(col, 1)->SetStimulus(a ? Level1 : Level0);
    grid.GetCell(col, 2)->SetStimulus(b ? Level1 : Level0);
    grid.GetCell(col, 3)->SetExpected(a && b ? Level0 : Level1);
    grid.GetCell(col, 7)->SetStimulus(Level0);
    grid.GetCell(col, 14)->SetStimulus(Level1);
  }
}

std::set<std::string> DetectedFaults(const TCoverage &coverage, const chip::TChipModel &chip) {
  std::set<std::string> detected;
  for (const TFaultOutcome &outcome : coverage.faults)
    if (outcome.Detected()) detected.insert(FaultText(outcome.fault, chip, TLanguage::English));
  return detected;
}

const TFaultOutcome &Outcome(const TCoverage &coverage, const TFault &fault) {
  const auto found = std::find_if(coverage.faults.begin(), coverage.faults.end(),
                                  [&](const TFaultOutcome &o) { return o.fault == fault; });
  if (found == coverage.faults.end()) throw std::runtime_error("no such fault");
  return *found;
}

TEST(ChipFaults, SignalPinsStuckOutputsOpenAndNeighboursInEachRowShorted) {
  const std::vector<TFault> faults = ChipFaults(Chip("7400"));
  // 12 signal pins stuck at 0 and 1, 4 outputs open, 6 + 6 neighbouring pairs.
  EXPECT_EQ(faults.size(), 24u + 4u + 12u);
  const auto has = [&](const TFault &f) {
    return std::find(faults.begin(), faults.end(), f) != faults.end();
  };
  EXPECT_TRUE(has({TKind::Short, 6, 7}));
  EXPECT_TRUE(has({TKind::Short, 13, 14}));
  EXPECT_FALSE(has({TKind::Short, 7, 8}));   // the ends of the two rows are not side by side
  EXPECT_FALSE(has({TKind::StuckAt0, 14}));  // supply pins are not signals
  EXPECT_TRUE(has({TKind::Open, 8}));
  EXPECT_FALSE(has({TKind::Open, 1}));
}

TEST(GradeProgram, Gate1TruthTableCatchesOnlyGate1sFaults) {
  const chip::TChipModel chip = Chip("7400");
  const TModelBench bench = Bench(chip, "DIP14");
  TExtStrGr grid;
  BuildGate1Program(grid, {{false, false}, {false, true}, {true, false}, {true, true}});
  const TCoverage coverage = GradeProgram(grid, bench);

  EXPECT_TRUE(coverage.RightForGoodChip());
  EXPECT_EQ(coverage.steps, 4);
  // The driven inputs read back what holds their wires; Y1 shows both levels and, without a
  // pull-up, reads 0 when cut; B1 at 0 pulls a bridged Y1 down while Y1 should be 1.
  const std::set<std::string> expected = {
      "pin 1 (A1) stuck at 0", "pin 1 (A1) stuck at 1",          "pin 2 (B1) stuck at 0",
      "pin 2 (B1) stuck at 1", "pin 3 (Y1) stuck at 0",          "pin 3 (Y1) stuck at 1",
      "pin 3 (Y1) open",       "pins 1 (A1) and 2 (B1) shorted", "pins 2 (B1) and 3 (Y1) shorted"};
  EXPECT_EQ(DetectedFaults(coverage, chip), expected);
  EXPECT_EQ(coverage.Detected(), 9);
  EXPECT_EQ(coverage.Total(), 40);
  EXPECT_EQ(PercentText(coverage.Detected(), coverage.Total()), "22.5");

  // Gate 2's inputs float high, so Y2 stays 0: stuck at 0 it changes nothing, at 1 it would
  // be read in step 1, which does not check it; A2 stuck at 0 raises Y2 there.
  const struct {
    TFault fault;
    TMissHint hint;
  } missed[] = {
      {{TKind::StuckAt0, 6}, {THintKind::NeverReadAt, 6, 0, Level1}},
      {{TKind::StuckAt1, 6}, {THintKind::Unchecked, 6, 0, Level1, 1, Level0}},
      {{TKind::StuckAt0, 4}, {THintKind::Unchecked, 6, 0, Level1, 1, Level0}},
      {{TKind::Open, 6}, {THintKind::OpenNeverShows, 6}},
      {{TKind::Short, 6, 7}, {THintKind::NeverApart, 6, 7}},
      {{TKind::Short, 13, 14}, {THintKind::Unchecked, 13, 0, Level1, 1, Level0}},
  };
  for (const auto &m : missed) {
    const TFaultOutcome &outcome = Outcome(coverage, m.fault);
    EXPECT_FALSE(outcome.Detected()) << FaultText(m.fault, chip, TLanguage::English);
    EXPECT_EQ(outcome.hint, m.hint) << FaultText(m.fault, chip, TLanguage::English);
  }
}

TEST(GradeProgram, AnInputNeverDrivenHighLeavesItsStuckAt0Missed) {
  const chip::TChipModel chip = Chip("7400");
  const TModelBench bench = Bench(chip, "DIP14");
  TExtStrGr grid;
  BuildGate1Program(grid, {{false, false}, {false, true}});
  const TCoverage coverage = GradeProgram(grid, bench);

  const TFaultOutcome &a1Low = Outcome(coverage, {TKind::StuckAt0, 1});
  EXPECT_FALSE(a1Low.Detected());
  EXPECT_EQ(a1Low.hint, (TMissHint{THintKind::NeverDriven, 1, 0, Level1}));
  EXPECT_EQ(HintText(a1Low.hint, chip, TLanguage::English), "no step drives pin 1 (A1) to 1");
  // Y1 is 1 in both steps, so stuck at 1 it would only show when read at 0.
  const TFaultOutcome &y1High = Outcome(coverage, {TKind::StuckAt1, 3});
  EXPECT_EQ(y1High.hint, (TMissHint{THintKind::NeverReadAt, 3, 0, Level0}));
  EXPECT_EQ(HintText(y1High.hint, chip, TLanguage::English), "pin 3 (Y1) is never read at 0");
  // A1 stuck at 1 is read back at once in step 1.
  EXPECT_EQ(Outcome(coverage, {TKind::StuckAt1, 1}).detectingStep, 1);
}

TEST(GradeProgram, EveryGatesTruthTableCatchesEveryFault) {
  const chip::TChipModel chip = Chip("7400");
  const TModelBench bench = Bench(chip, "DIP14");
  TExtStrGr grid;
  test::BuildProgram7400(grid, {{false, false}, {false, true}, {true, false}, {true, true}});
  grid.PackageName = "DIP14";
  const TCoverage coverage = GradeProgram(grid, bench);
  ASSERT_TRUE(coverage.RightForGoodChip());
  for (const TFaultOutcome &outcome : coverage.faults)
    EXPECT_TRUE(outcome.Detected()) << FaultText(outcome.fault, chip, TLanguage::English);

  // Without the mixed input pairs no step holds a gate's A and B apart: their bridges are
  // missed, and the hint says why.
  test::BuildProgram7400(grid, {{false, false}, {true, true}});
  grid.PackageName = "DIP14";
  const TCoverage alike = GradeProgram(grid, bench);
  std::vector<TFault> missed;
  for (const TFaultOutcome &outcome : alike.faults) {
    if (outcome.Detected()) continue;
    missed.push_back(outcome.fault);
    EXPECT_EQ(outcome.hint,
              (TMissHint{THintKind::NeverApart, outcome.fault.pin, outcome.fault.otherPin}));
  }
  EXPECT_EQ(missed, (std::vector<TFault>{{TKind::Short, 1, 2},
                                         {TKind::Short, 4, 5},
                                         {TKind::Short, 9, 10},
                                         {TKind::Short, 12, 13}}));
}

TEST(GradeProgram, AProgramWrongForAGoodChipNamesTheFirstDisagreeingStepAndPins) {
  const chip::TChipModel chip = Chip("7400");
  const TModelBench bench = Bench(chip, "DIP14");
  TExtStrGr grid;
  BuildGate1Program(grid, {{false, false}, {true, true}, {true, false}});
  grid.SetPinName(3, "Выход");
  // The usual slip: a NAND expected to give 1 for 1, 1.
  grid.GetCell(kFirstStepColumn + 1, 3)->SetExpected(Level1);
  grid.GetCell(kFirstStepColumn + 2, 3)->SetExpected(Level0);
  const TCoverage coverage = GradeProgram(grid, bench);

  ASSERT_FALSE(coverage.RightForGoodChip());
  EXPECT_EQ(coverage.goodChipFailure->step, 2);
  EXPECT_EQ(coverage.goodChipFailure->pins,
            (std::vector<TPinDisagreement>{{3, false, Level1, Level0}}));
  EXPECT_EQ(DisagreementText(*coverage.goodChipFailure, grid, TLanguage::English),
            "step 2: pin 3 (Выход) expected 1, read 0");
  EXPECT_EQ(DisagreementText(*coverage.goodChipFailure, grid, TLanguage::Russian),
            "шаг 2: вывод 3 (Выход): ожидалось 1, прочитано 0");
  // Only step 1 passes on a good chip, so only it may detect a fault.
  for (const TFaultOutcome &outcome : coverage.faults)
    EXPECT_TRUE(outcome.detectingStep == 0 || outcome.detectingStep == 1);
}

TEST(BenchForProgram, TakesTheVirtualTestersPackageOfTheProgramAndAChipThatFitsIt) {
  TExtStrGr grid;
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  ASSERT_TRUE(
      file.LoadFromFile(std::string(VANTOREL_SOURCE_DIR) + "/data/examples/7400-quad-nand.cfa"));
  const chip::TChipModel nand = Chip("7400");
  TBenchProblem problem;
  const auto bench = BenchForProgram(grid, nand, test::ShippedPackageTable(), problem);
  ASSERT_TRUE(bench) << problem.detail;
  const TCoverage coverage = GradeProgram(grid, *bench);
  EXPECT_TRUE(coverage.RightForGoodChip());
  EXPECT_EQ(coverage.Total(), 40);

  const chip::TChipModel counter = Chip("74161");
  EXPECT_FALSE(BenchForProgram(grid, counter, test::ShippedPackageTable(), problem));
  EXPECT_EQ(BenchProblemText(problem, grid, counter, TLanguage::English),
            "the chip 74161 has 16 pins, the program's package DIP14 14");
  EXPECT_EQ(BenchProblemText(problem, grid, counter, TLanguage::Russian),
            "у микросхемы 74161 16 выводов, а в корпусе DIP14 программы 14: она в нём не "
            "помещается");
  grid.PackageName = "SOIC99";
  EXPECT_FALSE(BenchForProgram(grid, nand, test::ShippedPackageTable(), problem));
  EXPECT_EQ(problem.kind, TBenchProblem::TKind::NoPackage);
  EXPECT_EQ(BenchProblemText(problem, grid, nand, TLanguage::Russian),
            "виртуальный тестер не знает корпуса SOIC99 программы, оценить её нельзя");
}

TEST(CopyProgram, GradingTheCopyLeavesTheOriginalsResultsAndGivesTheSameProgram) {
  TExtStrGr original;
  test::BuildProgram7400(original, {{false, false}, {true, true, true}, {true, false}});
  original.PackageName = "DIP14";
  original.Description = "DIP14, 7400, ИВТ-21, Иванов";
  original.GetCell(kFirstStepColumn, 3)->Result = Level0;  // a result the student keeps

  TExtStrGr copy;
  CopyProgram(original, copy);
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &original;
  const std::string before = file.ProgramText();
  file.Grid = &copy;
  EXPECT_EQ(file.ProgramText(), before);

  GradeProgram(copy, Bench(Chip("7400"), "DIP14"));
  file.Grid = &original;
  EXPECT_EQ(file.ProgramText(), before);
  EXPECT_EQ(original.GetCell(kFirstStepColumn, 3)->Result, Level0);
}

TEST(DescribedChipName, IsTheSecondFieldOfTheNewFileDialogsDescription) {
  const std::pair<std::string, std::string> rows[] = {
      {"DIP14, К155ЛА3, ИВТ-21, Иванов", "К155ЛА3"},
      {"DIP14,7400", "7400"},
      {"DIP14,  , x", ""},
      {"Четыре элемента 2И-НЕ", ""},
  };
  for (const auto &[description, chip] : rows)
    EXPECT_EQ(DescribedChipName(description), chip) << description;
}

TEST(CoverageText, FaultsHintsAndPercentInBothLanguages) {
  const chip::TChipModel chip = Chip("7400");
  const struct {
    std::string english;
    std::string russian;
    std::string (*say)(const chip::TChipModel &, TLanguage);
  } rows[] = {
      {"pins 3 (Y1) and 4 (A2) shorted", "выводы 3 (Y1) и 4 (A2): замыкание",
       [](const chip::TChipModel &c, TLanguage l) {
         return FaultText({TKind::Short, 3, 4}, c, l);
       }},
      {"pin 8 (Y3) open", "вывод 8 (Y3): обрыв",
       [](const chip::TChipModel &c, TLanguage l) {
         return FaultText({TKind::Open, 8}, c, l);
       }},
      {"step 2 would read 1 instead of 0 on pin 6 (Y2), but does not check that pin",
       "шаг 2 прочитал бы на выводе 6 (Y2) 1 вместо 0, но этот вывод в нём не проверяется",
       [](const chip::TChipModel &c, TLanguage l) {
         return HintText({THintKind::Unchecked, 6, 0, Level1, 2, Level0}, c, l);
       }},
      {"no step drives or reads pins 6 (Y2) and 7 (GND) at different levels",
       "ни один шаг не ставит выводы 6 (Y2) и 7 (GND) на разные уровни",
       [](const chip::TChipModel &c, TLanguage l) {
         return HintText({THintKind::NeverApart, 6, 7}, c, l);
       }},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.say(chip, TLanguage::English), row.english);
    EXPECT_EQ(row.say(chip, TLanguage::Russian), row.russian);
  }
  const std::tuple<int, int, std::string> percents[] = {
      {9, 40, "22.5"}, {1999, 2000, "99.9"}, {40, 40, "100.0"}, {0, 7, "0.0"}, {0, 0, "-"}};
  for (const auto &[detected, total, text] : percents)
    EXPECT_EQ(PercentText(detected, total), text) << detected << "/" << total;
}

}  // namespace
}  // namespace vantorel::lab
