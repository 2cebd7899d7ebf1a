#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/serial/SerialTestSupport.h"

namespace vantorel {
namespace {

#ifdef VANTOREL_CLI_PATH

struct TRunResult {
  int ExitCode = -1;
  std::string Output;
};

TRunResult RunCli(const std::string &arguments) {
  TRunResult result;
  FILE *pipe =
      popen((std::string(VANTOREL_CLI_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.Output += buffer;
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(VerbPortsTest, PrintsOneLinePerPort) {
  test::TPortDir dir;
  const auto empty = RunCli("ports");
  EXPECT_EQ(empty.ExitCode, 0);
  EXPECT_EQ(empty.Output, "");

  test::TPty first;
  test::TPty second;
  const std::string firstLink = dir.Link("vtester-2", first.SlavePath());
  const std::string secondLink = dir.Link("vtester-11", second.SlavePath());
  const auto listed = RunCli("ports");
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(listed.Output, "COM1=" + firstLink + "\nCOM2=" + secondLink + "\n");
}

TEST(VerbPortsTest, RefusesArguments) {
  EXPECT_EQ(RunCli("ports extra").ExitCode, 2);
}

#endif

}  // namespace
}  // namespace vantorel
