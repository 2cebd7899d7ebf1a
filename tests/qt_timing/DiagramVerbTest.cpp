// SPDX-License-Identifier: GPL-3.0-or-later
// vantorel-cli diagram as a user runs it.

#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>
#include <filesystem>
#include <fstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

const std::string kExample = std::string(VANTOREL_SOURCE_DIR) + "/data/examples/7400-quad-nand.cfa";

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(DiagramVerb, DrawsTheShippedExampleAsSvgAndPng) {
  const std::string dir = MakeTempDir("verb");
  const TCliRun svg = RunCli("diagram " + kExample + " " + dir + "nand.svg");
  EXPECT_EQ(svg.ExitCode, 0) << svg.Output;
  EXPECT_TRUE(Contains(svg.Output, "package DIP14, 14 pins")) << svg.Output;
  QSvgRenderer renderer(QString::fromStdString(dir + "nand.svg"));
  EXPECT_TRUE(renderer.isValid());

  const TCliRun png = RunCli("diagram " + kExample + " " + dir + "nand.png");
  EXPECT_EQ(png.ExitCode, 0) << png.Output;
  const QImage image(QString::fromStdString(dir + "nand.png"));
  EXPECT_EQ(image.size(), renderer.viewBox().size());
}

TEST(DiagramVerb, RefusesWhatItCannotDrawOrWrite) {
  const std::string dir = MakeTempDir("verbfail");
  std::ofstream(dir + "bad.cfa") << "no program here\r\n";
  struct TRow {
    std::string arguments;
    int exitCode;
    std::string shown;
  };
  const std::vector<TRow> rows = {
      {"", 2, "usage: vantorel-cli diagram FILE.cfa OUT.svg|OUT.png"},
      {kExample, 2, "usage: vantorel-cli diagram"},
      {kExample + " " + dir + "d.gif", 2, "give a name ending in .svg or .png"},
      {dir + "none.cfa " + dir + "d.svg", 2, "No such file or directory"},
      {dir + "bad.cfa " + dir + "d.svg", 1, "Файл CFA. Не найден тег заголовка!"},
      {kExample + " " + dir + "no/d.svg", 2,
       "vantorel-cli diagram: cannot write " + dir + "no/d.svg: No such file or directory"},
      {kExample + " " + dir, 2, "give a name ending in .svg or .png"},
  };
  for (const TRow &row : rows) {
    const TCliRun run = RunCli("diagram " + row.arguments);
    EXPECT_EQ(run.ExitCode, row.exitCode) << row.arguments << "\n" << run.Output;
    EXPECT_TRUE(Contains(run.Output, row.shown)) << row.arguments << "\n" << run.Output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "d.svg"));
}

}  // namespace
}  // namespace vantorel::test
