// SPDX-License-Identifier: GPL-3.0-or-later
// The generated example programs of data/examples/generated: one per library chip, the same as
// the generator makes now, passed over the line by the virtual tester with that chip in its
// socket and failed on the model bench by the same chip with an output stuck.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chip/ChipLibrary.h"
#include "files/CFAFileUnit.h"
#include "lab/ModelBench.h"
#include "lab/ProgramGenerator.h"
#include "platform/DataFiles.h"
#include "platform/Dialogs.h"
#include "tests/lab/LabTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::lab {
namespace {

using test::LibraryChipNames;

std::string ExamplePath(const std::string &chip) {
  return std::string(VANTOREL_SOURCE_DIR) + "/data/examples/generated/" + chip + ".cfa";
}

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GeneratedExample : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string error;
    auto chip = chip::LoadLibraryChip(FindDataPath("chips/"), GetParam(), error);
    ASSERT_TRUE(chip) << error;
    chip_ = std::move(*chip);
    ASSERT_TRUE(GenerateProgram(*chip_, grid_, error)) << error;
  }

  std::optional<chip::TChipModel> chip_;
  TExtStrGr grid_;
};

TEST_P(GeneratedExample, IsWhatTheGeneratorMakesNow) {
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid_;
  ASSERT_TRUE(std::filesystem::exists(ExamplePath(GetParam())))
      << "no example for " << GetParam() << ": run scripts/generate-examples";
  EXPECT_TRUE(ReadBytes(ExamplePath(GetParam())) == file.ProgramText())
      << ExamplePath(GetParam())
      << " is not what the generator makes: run scripts/generate-examples";
}

// Over the pseudo-terminal with vantorel-cli run, once per chip (the slow part): every step
// passes on the chip, at the shortest step interval.
TEST_P(GeneratedExample, PassesTheVirtualChip) {
  const std::string home = test::MakeTempDir("example");
  std::filesystem::copy_file(test::ShippedPackageTable(), home + "tipdevice.ini");
  test::TVirtualTester tester(test::UseFreshPortDirectory(), "vt", test::ShippedPackageTable(),
                              {"--chip", GetParam()});
  const test::TCliRun run =
      test::RunCli("run " + ExamplePath(GetParam()) + " --interval 51 --home " + home);
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_NE(run.Output.find(" 0 failed"), std::string::npos) << run.Output;
}

// On the model bench: with the first output stuck at the other level than the first step that
// expects it at 0 or 1, that step fails there.
TEST_P(GeneratedExample, FailsTheChipWithAnOutputStuck) {
  int output = 0;
  for (int pin = chip_->PinCount(); pin >= 1; --pin) {
    const chip::TPinKind kind = chip_->Pin(pin).kind;
    if (kind == chip::TPinKind::Output || kind == chip::TPinKind::OpenCollector) output = pin;
  }
  ASSERT_NE(output, 0);
  int step = 1;
  while (step <= grid_.LastStepNumber() &&
         grid_.FindStep(step)->GetPin(output - 1)->Expected == LevelX)
    ++step;
  ASSERT_LE(step, grid_.LastStepNumber()) << "pin " << output << " is never expected";
  const TPinsData &cell = *grid_.FindStep(step)->GetPin(output - 1);
  const TFault stuck{cell.Expected == Level1 ? TFault::TKind::StuckAt0 : TFault::TKind::StuckAt1,
                     output};
  TModelBench(*chip_, grid_.PinCount()).Run(grid_, stuck);
  EXPECT_NE(cell.Result, cell.Expected) << "step " << step << " pin " << output;
  EXPECT_NE(cell.Result, LevelX) << "step " << step << " pin " << output;
}

INSTANTIATE_TEST_SUITE_P(Library, GeneratedExample, testing::ValuesIn(LibraryChipNames()),
                         [](const auto &row) { return row.param; });

}  // namespace
}  // namespace vantorel::lab
