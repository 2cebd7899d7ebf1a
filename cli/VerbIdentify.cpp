// SPDX-License-Identifier: GPL-3.0-or-later
// vantorel-cli identify: runs the reference program of every library chip on the chip in the
// tester's socket and lists the chips whose program it passes, best first.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/TesterSession.h"
#include "cli/Verbs.h"
#include "lab/ProgramGenerator.h"
#include "lab/TestReport.h"
#include "chip/ChipLibrary.h"
#include "platform/DataFiles.h"

namespace vantorel::cli {
namespace {

const char kUsage[] =
    "usage: vantorel-cli identify [--home DIR] [--package PKG] [--chips DIR] [--interval MS] "
    "[--yes]\n"
    "                             [--report FILE.csv|FILE.xml]\n"
    "  --package  only the library chips of that package (DIP14, DIP16); default: all\n"
    "  --chips    the chip descriptions' directory (default: the shipped library)\n"
    "  --yes      go on at once, without the pause to take an unknown chip out\n"
    "  --report   one case per chip tried, as CSV or JUnit XML by the file's extension\n";

constexpr auto kPause = std::chrono::seconds(3);

struct TIdentifyOptions {
  std::vector<std::string> testerArgs;  // --home, passed on
  std::string package;
  std::string chipsDir = FindDataPath("chips/");
  bool yes = false;
};

std::optional<TIdentifyOptions> ParseOptions(const std::vector<std::string> &args,
                                             std::string &error) {
  TIdentifyOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--yes") {
      options.yes = true;
    } else if (args[i] == "--package" || args[i] == "--chips") {
      if (!hasValue) {
        error = args[i] + " needs a value";
        return std::nullopt;
      }
      std::string &value = args[i] == "--package" ? options.package : options.chipsDir;
      value = args[++i];
      if (args[i - 1] == "--chips" && !value.ends_with('/')) value += '/';
    } else {
      options.testerArgs.push_back(args[i]);
    }
  }
  return options;
}

// Waits kPause, or at a terminal until Enter if that comes first.
void Pause(std::ostream &out) {
  out << "Starting in " << kPause.count() << " s (Ctrl+C to stop"
      << (isatty(STDIN_FILENO) ? ", Enter to start now" : "") << ")..." << std::endl;
  if (!isatty(STDIN_FILENO)) {
    std::this_thread::sleep_for(kPause);
    return;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  poll(&input, 1, static_cast<int>(std::chrono::milliseconds(kPause).count()));
}

int RunIdentify(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  std::string error;
  const auto options = ParseOptions(args, error);
  const auto tester = options ? ParseTesterOptions(options->testerArgs, true, error) : std::nullopt;
  if (tester && tester->Save) error = "unknown option --save";
  if (tester && !tester->VcdPath.empty()) error = "unknown option --vcd";
  if (tester && !tester->Report.empty()) lab::ReportFormatOf(tester->Report, error);
  if (!options || !tester || !tester->Files.empty() || !error.empty()) {
    err << "vantorel-cli identify: "
        << (tester && !tester->Files.empty() ? "unexpected argument " + tester->Files[0] : error)
        << '\n'
        << kUsage;
    return kExitUsage;
  }
  const chip::TChipLibrary library = chip::LoadChipLibrary(options->chipsDir);
  for (const std::string &problem : library.problems) err << problem << '\n';
  const std::vector<lab::TSupplyGroup> groups = lab::SupplyGroups(library.chips, options->package);
  if (groups.empty()) {
    err << "vantorel-cli identify: no library chip in "
        << (options->package.empty() ? options->chipsDir : options->package) << '\n';
    return kExitUsage;
  }

  out << "The chip in the socket will be driven as each of these chips would be; a chip that is "
         "none of them is driven at its risk:\n";
  for (const lab::TSupplyGroup &group : groups)
    out << "  " << group.package << ": VCC on pin " << group.vcc << ", GND on pin " << group.gnd
        << ", inputs driven as " << group.chips.size() << " chip programs drive them\n";
  if (!options->yes) Pause(out);

  // The runner's lines would bury the answer: they are kept, and shown only when the tester
  // cannot be used.
  std::ostringstream log;
  TStreamConsole console(log);
  const auto device = MakeDevice(console, tester->PackageTableDirs);
  std::vector<lab::TIdentifyCase> cases;
  for (const lab::TSupplyGroup &group : groups) {
    if (device->EnterTestMode(group.package) != TTestModeEntry::Ready) {
      err << log.str() << "vantorel-cli identify: the tester cannot test " << group.package << '\n';
      return kExitUsage;
    }
    for (const chip::TChipModel *chip : group.chips) {
      TExtStrGr grid;
      if (!lab::GenerateProgram(*chip, grid, error)) {
        err << chip->Name() << ": " << error << '\n';
        continue;
      }
      const TProgramRun run = RunOnTester(*device, grid, console.Writer(), tester->IntervalMs);
      cases.push_back(lab::ScoreRun(chip::ChipNameWithAliases(*chip), grid, run));
    }
  }

  lab::RankCases(cases);
  const bool found = !cases.empty() && cases.front().passed;
  out << (found ? "The chip passes the programs of:\n" : "The chip passes no chip's program.\n");
  const auto stepsText = [](const lab::TIdentifyCase &c) {
    return std::to_string(c.stepsPassed) + " of " + std::to_string(c.steps) + " steps passed";
  };
  for (const lab::TIdentifyCase &c : cases)
    out << (c.passed ? "  PASSED " : "  failed ") << c.name << ": " << stepsText(c) << '\n';
  if (!tester->Report.empty()) {
    lab::TReportSuite suite{"identify", {}};
    for (const lab::TIdentifyCase &c : cases)
      suite.cases.push_back({c.name, c.passed, stepsText(c)});
    if (!lab::WriteReport(tester->Report, {suite}, error)) {
      err << "vantorel-cli identify: cannot write the report: " << error << '\n';
      return kExitUsage;
    }
  }
  return found ? kExitOk : kExitFailed;
}

const TVerbRegistration registration({
    "identify",
    "identify [--home DIR] [--package PKG] [--chips DIR] [--interval MS] [--yes] "
    "[--report FILE.csv|FILE.xml]",
    "runs the generated program of every library chip (of that package) on the chip in the "
    "first tester's socket, after naming the supply pins it will drive and a pause of 3 s "
    "(none with --yes), and lists the chips whose program passes, best first; exit 0 when some "
    "chip's program passed, 1 when none did",
    RunIdentify,
});

}  // namespace
}  // namespace vantorel::cli
