// SPDX-License-Identifier: GPL-3.0-or-later
// Serial-line timing. The pin read of a test step sends command 5 and reads the reply 5 ms
// later, so its round trip must stay well inside 5 ms.
//
//   serial_bench --benchmark_filter=RoundTrip   the step exchange; counters median_us and
//                                               p99_us are the command-5 round trip
//   serial_bench --benchmark_filter=ListPorts   the port list

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/COMPortUnit.h"
#include "platform/SerialPortList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SerialTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using TClock = std::chrono::steady_clock;
using vantorel::TCOMPort;

using vantorel::test::TChildProcess;
using vantorel::test::TPortDir;
using vantorel::test::TPty;

// A pseudo-terminal whose master answers every command 5 with a two-byte bit string, from a
// thread: the serial layer's own share of the round trip.
class TEchoTester {
 public:
  TEchoTester() : Thread_([this] { Serve(); }) {}
  ~TEchoTester() {
    Stop_ = true;
    Thread_.join();
  }

  const std::string &SlavePath() const { return Pty_.SlavePath(); }

 private:
  void Serve() {
    while (!Stop_) {
      pollfd ready{Pty_.Master(), POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0 || (ready.revents & POLLIN) == 0) {
        // POLLHUP while the slave is closed: nothing to serve yet.
        if (ready.revents != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      char bytes[64];
      const auto count = read(Pty_.Master(), bytes, sizeof bytes);
      for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == 5 && write(Pty_.Master(), "\x01\x80", 2) != 2) return;
      }
    }
  }

  TPty Pty_;  // made before the thread starts, closed after it ends
  std::atomic<bool> Stop_{false};
  std::thread Thread_;
};

// The virtual tester program, announced in the given port directory; its first line is the
// port, and it answers from then on.
std::vector<std::string> SimArguments(const std::string &dir, bool pacing) {
  std::vector<std::string> argv = {
      VANTOREL_TESTER_SIM, "--chip", "7400", "--port-dir", dir, "--name", "vtester-1"};
  if (!pacing) argv.push_back("--no-pacing");
  return argv;
}

bool WaitForReply(TCOMPort &port, std::string &reply, std::size_t length) {
  reply.clear();
  while (reply.size() < length) {
    pollfd ready{port.Handle(1), POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) return false;
    std::string part;
    port.ReadText("COM1", part, 10);
    if (port.Error()) return false;
    reply += part;
  }
  return true;
}

// One test step as the tester connection sends it: directions, levels, the pin read.
void RunSteps(benchmark::State &state) {
  TCOMPort port;
  if (!port.Open("COM1") || !port.Configure("COM1")) {
    state.SkipWithError("the tester's port does not open");
    return;
  }
  const std::string directions = {static_cast<char>(0x43), static_cast<char>(0x80)};
  const std::string levels = {static_cast<char>(0x03), static_cast<char>(0x80)};
  std::vector<double> roundTrips;
  std::string reply;
  for (auto _ : state) {
    port.SendByte("COM1", 4);
    port.SendText("COM1", directions);
    port.SendByte("COM1", 3);
    port.SendText("COM1", levels);
    const auto sent = TClock::now();
    port.SendByte("COM1", 5);
    if (!WaitForReply(port, reply, 2)) {
      state.SkipWithError("no reply to the pin read");
      break;
    }
    roundTrips.push_back(std::chrono::duration<double, std::micro>(TClock::now() - sent).count());
  }
  if (roundTrips.empty()) return;
  std::sort(roundTrips.begin(), roundTrips.end());
  state.counters["median_us"] = roundTrips[roundTrips.size() / 2];
  state.counters["p99_us"] =
      roundTrips[std::min(roundTrips.size() - 1, roundTrips.size() * 99 / 100)];
}

void BM_RoundTrip_OwnPeer(benchmark::State &state) {
  TPortDir dir;
  TEchoTester tester;
  dir.Link("vtester-1", tester.SlavePath());
  RunSteps(state);
}
BENCHMARK(BM_RoundTrip_OwnPeer)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RoundTrip_VirtualTester(benchmark::State &state) {
  TPortDir dir;
  TChildProcess tester(SimArguments(dir.Path(), state.range(0) != 0));
  if (tester.FirstLine().empty()) {
    state.SkipWithError("the virtual tester did not start");
    return;
  }
  RunSteps(state);
}
BENCHMARK(BM_RoundTrip_VirtualTester)
    ->ArgName("pacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

// Port list: the virtual ports given, with or without the machine's own devices.
void BM_ListPorts(benchmark::State &state) {
  TPortDir dir;
  TEchoTester tester;
  for (int i = 0; i < state.range(0); ++i)
    dir.Link("vtester-" + std::to_string(i), tester.SlavePath());
  setenv("VANTOREL_SYSTEM_PORTS", state.range(1) != 0 ? "1" : "0", 1);
  for (auto _ : state) benchmark::DoNotOptimize(vantorel::ListSerialPorts());
  setenv("VANTOREL_SYSTEM_PORTS", "0", 1);
}
BENCHMARK(BM_ListPorts)
    ->ArgNames({"links", "system"})
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({20, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
