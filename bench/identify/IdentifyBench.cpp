// SPDX-License-Identifier: GPL-3.0-or-later
// How long vantorel-cli identify takes to name the chip in the socket of the virtual tester,
// paced as a 9600-baud line, at the default step interval: the search, then the confirmation by
// reference programs. The chip powers up in a random state, drawn from a fixed seed.
//   named   1 when the answer names the chip in the socket
// Run: build-*/bench/identify/identify_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTester.h"

namespace vantorel {
namespace {

void Identify(benchmark::State &state, const std::string &chip, const std::string &package,
              const std::string &supply) {
  const std::string home = test::MakeTempDir("identify-bench");
  std::filesystem::copy_file(test::ShippedPackageTable(), home + "tipdevice.ini");
  test::TVirtualTester tester(test::UseFreshPortDirectory(), "vt", test::ShippedPackageTable(),
                              {"--chip", chip, "--seed", "1"}, test::TLinePacing::On);
  std::string arguments = "identify --yes --home " + home + " --package " + package;
  if (!supply.empty()) arguments += " --supply " + supply;
  test::TCliRun run;
  for (auto _ : state) run = test::RunCli(arguments);
  if (run.ExitCode != 0) return state.SkipWithError(run.Output.c_str());
  const bool named = run.Output.find("The chip is " + chip) != std::string::npos;
  state.counters["named"] = named ? 1 : 0;
}

// The chips of the identification tests, and the longest confirmation (the 74165's).
#define VANTOREL_IDENTIFY(chip, package, supply)            \
  BENCHMARK_CAPTURE(Identify, chip, #chip, package, supply) \
      ->Unit(benchmark::kSecond)                            \
      ->UseRealTime()                                       \
      ->Iterations(1)
VANTOREL_IDENTIFY(7400, "DIP14", "");
VANTOREL_IDENTIFY(7474, "DIP14", "");
VANTOREL_IDENTIFY(7493, "DIP14", "5,10");
VANTOREL_IDENTIFY(74161, "DIP16", "");
VANTOREL_IDENTIFY(74165, "DIP16", "");

}  // namespace
}  // namespace vantorel
