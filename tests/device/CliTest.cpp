// vantorel-cli scan and run as a user runs them, against the virtual tester with a 7400.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "files/CFAFileUnit.h"
#include "platform/Dialogs.h"
#include "tests/device/Program7400.h"
#include "tests/device/VirtualTester.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel {
namespace {

struct TCliResult {
  int exitCode = -1;
  std::string out;
};

TCliResult RunCli(const std::string &arguments) {
  TCliResult result;
  const std::string command = std::string(VANTOREL_CLI) + " " + arguments + " 2>&1";
  std::FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    result.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

class Cli : public testing::Test {
 protected:
  void SetUp() override {
    portDir = test::UseFreshPortDirectory();
    home = test::MakeTempDir("home");
    test::WriteFile(home + "tipdevice.ini",
                    "<device1 name=vtester>\r\n"
                    "  <korpus1 name=DIP14 pincount=14 "
                    "route=\"1,2,3,4,5,6,7,10,11,12,13,14,15,16\">\r\n"
                    "</device1>\r\n");
    program = home + "nand.cfa";
    // Every input pair on every gate, and a reassignment that reads A1.
    TExtStrGr grid;
    test::BuildProgram7400(grid, {{false, false},
                                  {false, true},
                                  {true, false},
                                  {true, true},
                                  {true, true, /*readA1Before=*/true}});
    grid.PackageName = "DIP14";
    TScriptedDialogs dialogs;
    TCFAFile file(dialogs);
    file.Grid = &grid;
    ASSERT_TRUE(file.SaveToFile(program));
  }

  std::string Run(const std::string &options) {
    return "run " + program + " --home " + home + options;
  }

  std::string portDir;
  std::string home;
  std::string program;
};

TEST_F(Cli, ScanLogsNumberedConsoleLinesAndExitsByWhetherATesterAnswered) {
  TCliResult none = RunCli("scan --home " + home);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "(1) Найдено 0 портов в системе.\n");

  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable());
  TCliResult found = RunCli("scan --home " + home);
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_TRUE(Contains(found.out, "(2) Проверяю порт COM1\n"));
  EXPECT_TRUE(Contains(found.out, "Всего найдено 1 портов, 1 устройств.\n"));

  EXPECT_EQ(RunCli("scan --bogus").exitCode, 2);
}

TEST_F(Cli, RunOfAGood7400PassesEveryStep) {
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable());
  TCliResult result = RunCli(Run(" --interval 51"));
  EXPECT_EQ(result.exitCode, 0) << result.out;
  for (int step = 1; step <= 5; ++step) {
    EXPECT_TRUE(Contains(result.out, "step " + std::to_string(step) + ": passed\n")) << result.out;
  }
  EXPECT_TRUE(Contains(result.out, "5 steps: 5 passed, 0 failed\n"));
}

TEST_F(Cli, RunOfTheShipped7400ExamplePasses) {
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable());
  const std::string example =
      std::string(VANTOREL_SOURCE_DIR) + "/data/examples/7400-quad-nand.cfa";
  TCliResult result =
      RunCli("run " + example + " --home " + std::string(VANTOREL_SOURCE_DIR) + "/data");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_TRUE(Contains(result.out, " steps: ")) << result.out;
  EXPECT_TRUE(Contains(result.out, " passed, 0 failed\n")) << result.out;
}

TEST_F(Cli, RunWithAStuckPinFailsExactlyTheStepsAndPinsItTouches) {
  // Y2 (pin 6) stuck at 1 fails the steps that expect 0 there (A=B=1); B1 (pin 2) stuck at 0
  // fails every step that drives it to 1, and Y1 where that changes the gate's output.
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable(),
                              {"--stuck", "6=1", "--stuck", "2=0"});
  TCliResult result = RunCli(Run(" --save"));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  const std::string expected =
      "step 1: passed\n"
      "step 2: FAILED: pin 2 (p2) driven 1, read 0\n"
      "step 3: passed\n"
      "step 4: FAILED: pin 2 (p2) driven 1, read 0; pin 3 (p3) expected 0, read 1; "
      "pin 6 (p6) expected 0, read 1\n"
      "step 5: FAILED: pin 2 (p2) driven 1, read 0; pin 3 (p3) expected 0, read 1; "
      "pin 6 (p6) expected 0, read 1\n"
      "5 steps: 2 passed, 3 failed\n";
  EXPECT_TRUE(Contains(result.out, expected)) << result.out;

  // --save stored the results: the file reads back with pin 6 of step 4 at 1.
  TExtStrGr grid;
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  ASSERT_TRUE(file.LoadFromFile(program));
  EXPECT_EQ(grid.GetCell(6, 6)->Result, Level1);
  EXPECT_EQ(grid.GetCell(3, 6)->Result, Level1);
}

TEST_F(Cli, RunRefusesWhatItCannotTestWithExitTwo) {
  EXPECT_EQ(RunCli("run " + home + "missing.cfa --home " + home).exitCode, 2);
  TCliResult noTester = RunCli(Run(""));
  EXPECT_EQ(noTester.exitCode, 2);
  EXPECT_TRUE(Contains(noTester.out, "Не могу запустить режим тестирования, устройство не готово"));

  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable());
  test::WriteFile(home + "tipdevice.ini", "<device1 name=vtester>\r\n</device1>\r\n");
  TCliResult noPackage = RunCli(Run(""));
  EXPECT_EQ(noPackage.exitCode, 2);
  EXPECT_TRUE(
      Contains(noPackage.out,
               "Не могу запустить режим тестирования, устройство не поддерживает такой корпус"));
}

TEST_F(Cli, RunReportsEveryStepWithoutAnswerAsFailed) {
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable(), {"--no-reply"});
  TCliResult result = RunCli(Run(""));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Contains(result.out, "Шаг 5, нет ответа от устройства!"));
  EXPECT_TRUE(Contains(result.out, "step 3: FAILED: no answer from the tester\n"));
  EXPECT_TRUE(Contains(result.out, "5 steps: 0 passed, 5 failed\n"));
}

TEST_F(Cli, SaveStoresNoResultsForAStepWithoutAnswer) {
  auto resultsStored = [this] {
    TExtStrGr grid;
    TScriptedDialogs dialogs;
    TCFAFile file(dialogs);
    file.Grid = &grid;
    EXPECT_TRUE(file.LoadFromFile(program));
    int count = 0;
    for (int col = 3; col < grid.ColCount(); ++col) {
      for (int pin = 1; pin <= grid.PinCount(); ++pin) {
        if (grid.GetLine(col)->Kind == KindStep && grid.GetCell(col, pin)->Result != LevelX) {
          ++count;
        }
      }
    }
    return count;
  };
  {
    test::TVirtualTester good(portDir, "vt", test::ShippedPackageTable());
    ASSERT_EQ(RunCli(Run(" --save")).exitCode, 0);
  }
  ASSERT_EQ(resultsStored(), 5 * 14);
  // A later run that gets no answer must not leave the earlier run's results as its own.
  test::TVirtualTester mute(portDir, "vt", test::ShippedPackageTable(), {"--no-reply"});
  TCliResult result = RunCli(Run(" --save"));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_EQ(resultsStored(), 0);
}

TEST_F(Cli, RunAgainstALateTesterGivesNoStepAnotherStepsAnswer) {
  // Each reply comes after its step's read window has closed: every step is unanswered, and
  // none may be judged on the late reply of the step before it.
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable(), {"--late-reply", "70"});
  TCliResult result = RunCli(Run(""));
  EXPECT_EQ(result.exitCode, 1);
  std::string expected;
  for (int step = 1; step <= 5; ++step) {
    expected += "step " + std::to_string(step) + ": FAILED: no answer from the tester\n";
  }
  expected += "5 steps: 0 passed, 5 failed\n";
  EXPECT_TRUE(Contains(result.out, expected)) << result.out;
}

TEST_F(Cli, ScanThenRunAgainstTheOlderModelPass) {
  // The older model answers the name request the scan sends after "tolk5"; that answer must
  // not reach the first step's read.
  test::WriteFile(home + "tipdevice.ini",
                  "<device1 name=tolk5>\r\n"
                  "  <korpus1 name=DIP14 pincount=14 "
                  "route=\"1,2,3,4,5,6,7,10,11,12,13,14,15,16\">\r\n"
                  "</device1>\r\n");
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable(), {"--old-model"});
  TCliResult scan = RunCli("scan --home " + home);
  EXPECT_EQ(scan.exitCode, 0) << scan.out;
  EXPECT_TRUE(Contains(scan.out, "На порту COM1 найдено устройство с именем \"tolk5\".\n"));
  TCliResult run = RunCli(Run(""));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "5 steps: 5 passed, 0 failed\n")) << run.out;
}

TEST_F(Cli, RunJudgesNoPinThatHasNoTesterBit) {
  // Pin 2 has no bit in this route: the runner neither drives nor reads it (the window leaves
  // its cells uncoloured), so it must not fail a step either. The chip's floating input then
  // reads 1, which fails gate 1's output where B1 should be 0 and A1 is 1.
  test::WriteFile(home + "tipdevice.ini",
                  "<device1 name=vtester>\r\n"
                  "  <korpus1 name=DIP14 pincount=14 "
                  "route=\"1,0,3,4,5,6,7,10,11,12,13,14,15,16\">\r\n"
                  "</device1>\r\n");
  test::TVirtualTester tester(portDir, "vt", test::ShippedPackageTable());
  TCliResult result = RunCli(Run(""));
  EXPECT_TRUE(Contains(result.out, "Ножка 2 (p2) не подключена к тестеру")) << result.out;
  EXPECT_FALSE(Contains(result.out, "pin 2 (p2)")) << result.out;
  EXPECT_FALSE(Contains(result.out, "read x")) << result.out;
  EXPECT_TRUE(Contains(result.out, "step 1: passed\n")) << result.out;
  EXPECT_TRUE(Contains(result.out, "step 3: FAILED: pin 3 (p3) expected 1, read 0\n"))
      << result.out;
}

}  // namespace
}  // namespace vantorel
