// SPDX-License-Identifier: GPL-3.0-or-later
// The main() of a benchmark that starts testers as the tests do: in the tests' private
// environment, with a port directory of its own; the machine's own ports are listed only where
// a benchmark asks.

#include <benchmark/benchmark.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char **argv) {
  vantorel::test::PrepareEnvironment();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
