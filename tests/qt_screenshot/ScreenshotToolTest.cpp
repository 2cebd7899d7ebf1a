// SPDX-License-Identifier: GPL-3.0-or-later
// vantorel-screenshot as the scripts call it: copied with the package table into a directory
// of its own, run as a child process, its picture read back.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <string>
#include <vector>

#include "grid/ExtStrGrUnit.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::test {
namespace {

constexpr const char *kExample = VANTOREL_SOURCE_DIR "/data/examples/7400-quad-nand.cfa";

struct TToolRun {
  int exitCode = -1;
  std::string errors;
};

class ScreenshotToolTest : public testing::Test {
 protected:
  // Beside the tool, as in the scripts' stage directory: the window reads tipdevice.ini from
  // the directory of its executable.
  std::string stage = MakeTempDir("stage");
  std::string tool = stage + "vantorel-screenshot";
  std::string out = stage + "out.png";
  std::string portDir = UseFreshPortDirectory();

  void SetUp() override {
    ASSERT_TRUE(QFile::copy(VANTOREL_SCREENSHOT, QString::fromStdString(tool)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ShippedPackageTable()),
                            QString::fromStdString(stage + "tipdevice.ini")));
  }

  TToolRun Run(const std::vector<std::string> &args) const {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(stage));
    QStringList arguments;
    for (const std::string &arg : args) arguments << QString::fromStdString(arg);
    process.start(QString::fromStdString(tool), arguments);
    TToolRun run;
    if (!process.waitForFinished(90000)) {
      process.kill();
      process.waitForFinished();
      run.errors = "did not finish";
      return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError().toStdString();
    return run;
  }

  bool OutWritten() const { return QFile::exists(QString::fromStdString(out)); }
};

// How many pixel rows of cells the picture shows in the cell colour: horizontal runs of it at
// least most of a 30-pixel cell wide, which the tool bar's icons never draw.
int CellRowsOf(const QImage &image, TColor color) {
  constexpr int kMinRun = 20;
  const QRgb wanted = QtColorOf(color).rgb();
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = image.pixel(x, y) == wanted ? run + 1 : 0;
      if (run == kMinRun) ++rows;
    }
  }
  return rows;
}

TEST_F(ScreenshotToolTest, WrongArgumentsAreAUsageErrorAndDrawNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {out, "--run"},  // a run needs a program
      {out, kExample, "extra"},
      {out, kExample, "--bogus"},
  };
  for (const auto &args : cases) {
    std::string shown;
    for (const std::string &arg : args) shown += " " + arg;
    SCOPED_TRACE("arguments:" + shown);
    const TToolRun run = Run(args);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("usage:"), std::string::npos) << run.errors;
    EXPECT_FALSE(OutWritten());
  }
}

TEST_F(ScreenshotToolTest, FailuresExitWithOneAndSayWhyWithoutAPicture) {
  const std::string junk = stage + "junk.cfa";
  WriteFile(junk, "not a test program\r\n");
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *says;
  };
  const std::vector<Case> cases = {
      {"missing program", {out, stage + "missing.cfa"}, "cannot open"},
      {"not a program", {out, junk}, "cannot open"},
      {"not a .cfa name", {out, stage + "tipdevice.ini"}, "cannot open"},
      // The port directory is empty and the system's ports are off.
      {"no tester", {out, kExample, "--run"}, "no tester ready"},
      {"unwritable picture", {stage + "no-such-dir/out.png", kExample}, "cannot write"},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    const TToolRun run = Run(row.args);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(row.says), std::string::npos) << run.errors;
    EXPECT_FALSE(OutWritten());
  }
}

TEST_F(ScreenshotToolTest, EditModePictureShowsTheProgramWithoutResults) {
  const TToolRun run = Run({out, kExample});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const QImage image(QString::fromStdString(out));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(CellRowsOf(image, clLightYellow), 0) << "the read pins of the loaded program";
  EXPECT_EQ(CellRowsOf(image, clPaleGreen), 0);
  EXPECT_EQ(CellRowsOf(image, clLightRed), 0);
}

// A healthy 7400 passes every step; with output 1Y stuck at 0 the steps expecting 1 there fail.
TEST_F(ScreenshotToolTest, RunPictureShowsTheResultsOfTheWholeRun) {
  struct Case {
    const char *name;
    std::vector<std::string> faults;
    bool red;
  };
  const std::vector<Case> cases = {
      {"healthy chip", {}, false},
      {"stuck output", {"--stuck", "3=0"}, true},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> options = {"--chip", "7400"};
    options.insert(options.end(), row.faults.begin(), row.faults.end());
    TVirtualTester tester(portDir, "vtester", ShippedPackageTable(), options);
    QFile::remove(QString::fromStdString(out));
    const TToolRun run = Run({out, kExample, "--run"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(CellRowsOf(image, clPaleGreen), 0) << "driven pins read back";
    EXPECT_EQ(CellRowsOf(image, clLightRed) > 0, row.red);
  }
}

}  // namespace
}  // namespace vantorel::test
