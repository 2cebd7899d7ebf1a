// SPDX-License-Identifier: GPL-3.0-or-later
// Tester timing against the virtual tester (paced as a 9600-baud line):
//   RunStep        one step's exchange; ratio_to_wait = time / the 5 ms read wait
//   TimedRunStep   a timed run's step period; ratio = period / (50 ms + interval)
//   ScanPort       the scan of one answering port; ratio = time / its two 50 ms waits
// Run: build-*/bench/device/device_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "device/DeviceZelkovarUnitRunner.h"
#include "tests/support/Program7400.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTester.h"

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A paced virtual tester with a 7400, a tester connection in test mode, the 7400 program and
// a runner on a manual timer.
struct TBench {
  TBench()
      : portDir(test::UseFreshPortDirectory()),
        tester(portDir, "vt", test::ShippedPackageTable(), {}, test::TLinePacing::On) {
    device.SetHomeDir(std::string(VANTOREL_SOURCE_DIR) + "/data/");
    auto manual = std::make_unique<TManualTimer>();
    timer = manual.get();
    runner = std::make_unique<TTest>(std::move(manual));
    runner->Device = &device;
    runner->Grid = &grid;
  }
  bool Ready() { return device.EnterTestMode("DIP14") == TTestModeEntry::Ready; }

  std::string portDir;
  test::TVirtualTester tester;
  TDevice device;
  TExtStrGr grid;
  TManualTimer *timer = nullptr;
  std::unique_ptr<TTest> runner;
};

std::vector<test::TGateStep> Steps(int count) {
  std::vector<test::TGateStep> steps;
  for (int i = 0; i < count; ++i) steps.push_back({(i & 1) != 0, (i & 2) != 0});
  return steps;
}

void RunStep(benchmark::State &state) {
  TBench bench;
  if (!bench.Ready()) return state.SkipWithError("no tester");
  test::BuildProgram7400(bench.grid, Steps(4));
  Clock::duration total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    bench.runner->RunStep(4);
    total += Clock::now() - start;
  }
  state.counters["ratio_to_wait"] = Ms(total) / static_cast<double>(state.iterations()) / 5.0;
}
BENCHMARK(RunStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void TimedRunStep(benchmark::State &state) {
  const int interval = static_cast<int>(state.range(0));
  constexpr int kSteps = 10;
  TBench bench;
  if (!bench.Ready()) return state.SkipWithError("no tester");
  test::BuildProgram7400(bench.grid, Steps(kSteps));
  bench.runner->SetInterval(interval);
  Clock::duration total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    bench.runner->RunAll();
    RunTimerLoop(*bench.timer);
    total += Clock::now() - start;
  }
  // From RunAll to the last read: interval + steps x (50 + interval) - interval.
  const double period = Ms(total) / static_cast<double>(state.iterations()) / kSteps;
  state.counters["period_ms"] = period;
  state.counters["ratio"] = period / (TTest::kReadDelayMs + interval);
}
BENCHMARK(TimedRunStep)
    ->Arg(51)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void ScanPort(benchmark::State &state) {
  TBench bench;
  Clock::duration total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    bench.device.Rescan();
    total += Clock::now() - start;
  }
  if (bench.device.Base().FoundCount() != 1) return state.SkipWithError("no tester");
  state.counters["ratio"] =
      Ms(total) / static_cast<double>(state.iterations()) / (2.0 * TBase::kDiscoveryWaitMs);
}
BENCHMARK(ScanPort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace vantorel
