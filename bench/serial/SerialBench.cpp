// Serial-line timing. The pin read of a test step sends command 5 and reads the reply 5 ms
// later, so its round trip must stay well inside 5 ms.
//
//   serial_bench --benchmark_filter=RoundTrip   the step exchange; counters median_us and
//                                               p99_us are the command-5 round trip
//   serial_bench --benchmark_filter=ListPorts   the port list

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/COMPortUnit.h"
#include "platform/SerialPortList.h"

namespace {

using TClock = std::chrono::steady_clock;
using vantorel::TCOMPort;

// A private port directory made current through VANTOREL_PORT_DIR for one benchmark.
class TBenchPortDir {
 public:
  TBenchPortDir() {
    char pattern[] = "/tmp/vantorel-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = pattern;
    setenv("VANTOREL_PORT_DIR", Path.c_str(), 1);
  }
  ~TBenchPortDir() {
    unsetenv("VANTOREL_PORT_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  void Link(const std::string &name, const std::string &target) const {
    std::filesystem::create_symlink(target, Path + "/" + name);
  }

  std::string Path;
};

// A pseudo-terminal whose master answers every command 5 with a two-byte bit string, from a
// thread: the serial layer's own share of the round trip.
class TEchoTester {
 public:
  TEchoTester() {
    Master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master_ < 0 || grantpt(Master_) != 0 || unlockpt(Master_) != 0) {
      throw std::runtime_error("cannot make a pseudo-terminal");
    }
    SlavePath = ptsname(Master_);
    termios settings{};
    tcgetattr(Master_, &settings);
    cfmakeraw(&settings);
    tcsetattr(Master_, TCSANOW, &settings);
    Thread_ = std::thread([this] { Serve(); });
  }
  ~TEchoTester() {
    Stop_ = true;
    Thread_.join();
    close(Master_);
  }

  std::string SlavePath;

 private:
  void Serve() {
    while (!Stop_) {
      pollfd ready{Master_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0 || (ready.revents & POLLIN) == 0) {
        // POLLHUP while the slave is closed: nothing to serve yet.
        if (ready.revents != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      char bytes[64];
      const auto count = read(Master_, bytes, sizeof bytes);
      for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == 5 && write(Master_, "\x01\x80", 2) != 2) return;
      }
    }
  }

  int Master_ = -1;
  std::thread Thread_;
  std::atomic<bool> Stop_{false};
};

// The virtual tester program, announced in the current port directory.
class TSimTester {
 public:
  TSimTester(const std::string &program, const std::string &dir, bool pacing) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = {program, "--chip", "7400",     "--port-dir",
                                     dir,     "--name", "vtester-1"};
    if (!pacing) argv.push_back("--no-pacing");
    std::vector<char *> args;
    for (auto &arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    Pid_ = fork();
    if (Pid_ == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      execv(args[0], args.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    // The first line is the port: the tester answers from then on.
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
    }
    close(pipeEnds[0]);
  }
  ~TSimTester() {
    kill(Pid_, SIGTERM);
    waitpid(Pid_, nullptr, 0);
  }

 private:
  pid_t Pid_ = -1;
};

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
  TBenchPortDir dir;
  TEchoTester tester;
  dir.Link("vtester-1", tester.SlavePath);
  RunSteps(state);
}
BENCHMARK(BM_RoundTrip_OwnPeer)->Unit(benchmark::kMicrosecond)->Iterations(2000);

#ifdef VANTOREL_SIM_PATH
void BM_RoundTrip_VirtualTester(benchmark::State &state) {
  TBenchPortDir dir;
  TSimTester tester(VANTOREL_SIM_PATH, dir.Path, state.range(0) != 0);
  RunSteps(state);
}
BENCHMARK(BM_RoundTrip_VirtualTester)
    ->ArgName("pacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);
#endif

// Port list: the virtual ports given, with or without the machine's own devices.
void BM_ListPorts(benchmark::State &state) {
  TBenchPortDir dir;
  TEchoTester tester;
  for (int i = 0; i < state.range(0); ++i)
    dir.Link("vtester-" + std::to_string(i), tester.SlavePath);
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

int main(int argc, char **argv) {
  // The machine's own ports are listed only where a benchmark asks for them.
  setenv("VANTOREL_SYSTEM_PORTS", "0", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
