// SPDX-License-Identifier: GPL-3.0-or-later
// The window's test mode runs the 7400 example on the Uno tester in simulated silicon, and a
// stuck output turns exactly its cells red.

#include <QElapsedTimer>

#include "device/DeviceZelkovarUnitRunner.h"
#include "tests/app_commands/WindowFixture.h"
#include "tests/diy/SimulatedBoard.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::test {
namespace {

struct BoardTestMode : WindowFixture {
  std::string portDir = UseFreshPortDirectory();

  void SetUp() override {
    WindowFixture::SetUp();
    window.HomeDir = std::string(VANTOREL_SOURCE_DIR) + "/data/";
  }

  // Opens the example, clears its results (so a run that never happens cannot pass), enters
  // test mode and runs every step on a timer; returns the pins of the cells left red.
  std::set<std::pair<int, int>> RunExample() {
    dialogs.ReplyFile(std::string(VANTOREL_SOURCE_DIR) + "/data/examples/7400-quad-nand.cfa");
    window.FileOpen->trigger();
    window.TestClearResult->trigger();
    TypeChar(window.StrGrView, QStringLiteral("t"));
    EXPECT_FALSE(window.StrGr->EditMode) << "test mode was not entered";
    EXPECT_TRUE(ConsoleHasLineEndingWith("найдено устройство с именем \"diy-uno\"."));
    window.TestRunAll->trigger();
    QElapsedTimer clock;
    clock.start();
    while (window.Test->RunInProgress() && clock.elapsed() < 30000) QTest::qWait(20);
    EXPECT_FALSE(window.Test->RunInProgress()) << "the run did not end";

    std::set<std::pair<int, int>> red;
    TExtStrGr &grid = *window.StrGr;
    for (int col = 2; col < grid.ColCount(); ++col) {
      TStrGrLine *line = grid.GetLine(col);
      if (line->Kind != KindStep) continue;
      for (int pin = 1; pin <= grid.PinCount(); ++pin) {
        const TPinsData &cell = *line->GetPin(pin - 1);
        const TLevel wanted = line->GetPinMode(pin) == ModeOut ? cell.Stimulus : cell.Expected;
        if (wanted != LevelX && cell.Result != wanted) red.insert({line->Number, pin});
      }
    }
    return red;
  }
};

TEST_F(BoardTestMode, RunAllPassesEveryStepOfTheExample) {
  TSimulatedBoard board(portDir, "uno", "7400");
  EXPECT_EQ(RunExample(), (std::set<std::pair<int, int>>{}));
}

TEST_F(BoardTestMode, AStuckOutputTurnsItsCellsRed) {
  // 1Y (pin 3) stuck low: red wherever the example expects it high, steps 1 to 3.
  TSimulatedBoard board(portDir, "uno", "7400", {"--stuck", "3=0"});
  EXPECT_EQ(RunExample(), (std::set<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

}  // namespace
}  // namespace vantorel::test
