// SPDX-License-Identifier: GPL-3.0-or-later
// The model bench against the virtual tester: the same program, chip and fault give the same
// results in process as over a pseudo-terminal, so coverage and generated programs can trust it.

#include <gtest/gtest.h>

#include <filesystem>

#include "files/CFAFileUnit.h"
#include "lab/ModelBench.h"
#include "platform/Dialogs.h"
#include "chip/ChipLibrary.h"
#include "tests/lab/LabTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::lab {
namespace {

using test::Chip;
using test::Package;

bool LoadProgram(TExtStrGr &grid, const std::string &path) {
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  return file.LoadFromFile(path);
}

// Every step's results as text, "s1:0110...;s2:...", x for no result.
std::string Results(TExtStrGr &grid) {
  std::string text;
  for (int col = kFirstLineColumn; col < grid.ColCount(); ++col) {
    const TStrGrLine *line = grid.GetLine(col);
    if (line->Kind != KindStep) continue;
    text += "s" + std::to_string(line->Number) + ":";
    for (int i = 0; i < grid.PinCount(); ++i) {
      const TLevel result = line->GetPin(i)->Result;
      text += result == Level1 ? '1' : result == Level0 ? '0' : 'x';
    }
    text += ';';
  }
  return text;
}

struct TAgreementCase {
  const char *example;  // in data/examples
  const char *chip;
  std::vector<std::string> simFaults;  // the virtual tester's options
  TFault fault;                        // the same fault for the bench
};

class ModelBenchAgreement : public testing::TestWithParam<TAgreementCase> {};

TEST_P(ModelBenchAgreement, GivesTheVirtualTestersResults) {
  const TAgreementCase &row = GetParam();
  const std::string home = test::MakeTempDir("bench");
  const std::string program = home + "program.cfa";
  std::filesystem::copy_file(test::ShippedPackageTable(), home + "tipdevice.ini",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(std::string(VANTOREL_SOURCE_DIR) + "/data/examples/" + row.example,
                             program);

  std::vector<std::string> options{"--chip", row.chip};
  options.insert(options.end(), row.simFaults.begin(), row.simFaults.end());
  {
    test::TVirtualTester tester(test::UseFreshPortDirectory(), "vt", test::ShippedPackageTable(),
                                options);
    test::RunCli("run " + program + " --home " + home + " --save");
  }
  TExtStrGr overTheLine;
  ASSERT_TRUE(LoadProgram(overTheLine, program));

  TExtStrGr inProcess;
  ASSERT_TRUE(LoadProgram(inProcess, program));
  const chip::TChipModel chip = Chip(row.chip);
  const TModelBench bench(chip, Package(inProcess.PackageName));
  bench.Run(inProcess, row.fault);

  EXPECT_EQ(Results(inProcess), Results(overTheLine));
  EXPECT_NE(Results(inProcess).find_first_of("01"), std::string::npos);
}

using TKind = TFault::TKind;
INSTANTIATE_TEST_SUITE_P(
    Examples, ModelBenchAgreement,
    testing::Values(
        TAgreementCase{"7400-quad-nand.cfa", "7400", {}, {}},
        TAgreementCase{"7400-quad-nand.cfa", "7400", {"--stuck", "3=1"}, {TKind::StuckAt1, 3}},
        TAgreementCase{"7400-quad-nand.cfa", "7403", {}, {}},
        TAgreementCase{
            "7400-floating-inputs.cfa", "7400", {"--stuck", "14=0"}, {TKind::StuckAt0, 14}}));

// The faults the virtual tester has no option for, on the 7400 in DIP14 with a step that
// drives A1 = B1 = 1 (Y1 pulls low) and reads Y1 (pin 3) with its pull-up on.
TEST(ModelBenchFaults, OpenAndShortedPinsActAsTheirWiresWould) {
  const chip::TChipModel chip = Chip("7400");
  const TModelBench bench(chip, Package("DIP14"));
  const struct {
    TFault fault;
    TLevel y1;  // read on pin 3
    TLevel y2;  // read on pin 6, gate 2's inputs left open (float high): Y2 = 0
  } cases[] = {
      {{}, Level0, Level0},
      {{TKind::Open, 3}, Level1, Level0},        // Y1 cut: the pull-up reads 1
      {{TKind::Open, 1}, Level0, Level0},        // A1 cut floats high: Y1 still 0
      {{TKind::Short, 3, 4}, Level0, Level1},    // Y1 drives the open A2 low: Y2 goes high
      {{TKind::Short, 13, 14}, Level1, Level0},  // VCC to a driven-0 pin: unpowered, Y1 pulled up
      {{TKind::Short, 6, 7}, Level0, Level0},    // Y2 to GND
  };
  for (const auto &c : cases) {
    TExtStrGr grid;
    grid.InitProgram(14);  // one configuration, one step
    TStrGrLine *config = grid.GetLine(kFirstLineColumn);
    TStrGrLine *step = grid.GetLine(kFirstStepColumn);
    for (int pin : {1, 2, 7, 14, 13}) config->GetPin(pin - 1)->Mode = ModeOut;
    for (int pin : {1, 2, 14}) step->GetPin(pin - 1)->Stimulus = Level1;
    step->GetPin(2)->PullUp = Level1;
    bench.Run(grid, c.fault);
    EXPECT_EQ(step->GetPin(2)->Result, c.y1) << static_cast<int>(c.fault.kind) << c.fault.pin;
    EXPECT_EQ(step->GetPin(5)->Result, c.y2) << static_cast<int>(c.fault.kind) << c.fault.pin;
  }
}

}  // namespace
}  // namespace vantorel::lab
