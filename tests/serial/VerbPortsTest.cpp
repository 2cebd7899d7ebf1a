// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/SerialTestSupport.h"

namespace vantorel {
namespace {

using test::RunCli;

TEST(VerbPortsTest, PrintsOneLinePerPort) {
  test::TPortDir dir;
  // Runs before any link exists: having no ports is a normal result with exit code 0, not an
  // error.
  const auto empty = RunCli("ports");
  EXPECT_EQ(empty.ExitCode, 0);
  EXPECT_EQ(empty.Output, "");

  test::TPty first;
  test::TPty second;
  const std::string firstLink = dir.Link("vtester-2", first.SlavePath());
  const std::string secondLink = dir.Link("vtester-11", second.SlavePath());
  const auto listed = RunCli("ports");
  EXPECT_EQ(listed.ExitCode, 0);
  // COM numbers follow the position in the sorted list, not the digits in the names, so vtester-11
  // becomes COM2.
  EXPECT_EQ(listed.Output, "COM1=" + firstLink + "\nCOM2=" + secondLink + "\n");
}

TEST(VerbPortsTest, RefusesArguments) {
  // Exit code 2 marks wrong usage, as distinct from an empty list, which gives 0.
  EXPECT_EQ(RunCli("ports extra").ExitCode, 2);
}

}  // namespace
}  // namespace vantorel
