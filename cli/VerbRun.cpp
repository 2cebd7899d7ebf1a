// vantorel-cli run: enters test mode as the window does, runs every step as its timed run does
// (the same runner, timed by a plain timer loop), and sums the results up per step.

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "cli/TesterSession.h"
#include "cli/Verbs.h"
#include "device/DeviceZelkovarUnitRunner.h"
#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "lab/TestReport.h"
#include "platform/Dialogs.h"

namespace vantorel::cli {
namespace {

const char kUsage[] =
    "usage: vantorel-cli run FILE.cfa [--home DIR] [--interval MS] [--save] [--report FILE]\n";

const char *LevelText(TLevel level) {
  switch (level) {
    case Level0:
      return "0";
    case Level1:
      return "1";
    default:
      return "x";
  }
}

// The failing pins of a step that answered (routed[i]: pin i+1 has a tester bit). Empty when
// the step passed.
std::string FailingPins(TExtStrGr &grid, const TStrGrLine &step, const std::vector<bool> &routed) {
  std::string text;
  for (int pin = 1; pin <= grid.PinCount(); ++pin) {
    const bool hasBit = pin <= static_cast<int>(routed.size()) && routed[pin - 1];
    if (PinVerdict(step, pin, hasBit) != TPinVerdict::Mismatch) continue;
    const TPinsData *cell = step.GetPin(pin - 1);
    const bool driven = step.GetPinMode(pin) == ModeOut;
    const TLevel given = driven ? cell->Stimulus : cell->Expected;
    text += text.empty() ? "" : "; ";
    text += "pin " + std::to_string(pin) + " (" + grid.GetPinName(pin) + ") " +
            (driven ? "driven " : "expected ") + LevelText(given) + ", read " +
            LevelText(cell->Result);
  }
  return text;
}

// One line per step and a summary line; each step becomes a case of the report.
std::vector<lab::TReportCase> ReportSteps(TExtStrGr &grid, const std::map<int, bool> &answered,
                                          const std::vector<bool> &routed, std::ostream &out) {
  std::vector<lab::TReportCase> cases;
  int passed = 0;
  int failed = 0;
  for (int col = kFirstLineColumn; col < grid.ColCount(); ++col) {
    const TStrGrLine *step = grid.GetLine(col);
    if (step == nullptr || step->Kind != KindStep) continue;
    const auto read = answered.find(step->Number);
    std::string failure;
    if (read == answered.end() || !read->second) {
      failure = "no answer from the tester";
    } else {
      failure = FailingPins(grid, *step, routed);
    }
    out << "step " << step->Number << ": " << (failure.empty() ? "passed" : "FAILED: " + failure)
        << '\n';
    ++(failure.empty() ? passed : failed);
    cases.push_back({"step " + std::to_string(step->Number), failure.empty(), failure});
  }
  out << passed + failed << " steps: " << passed << " passed, " << failed << " failed\n";
  return cases;
}

int RunProgram(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  std::string error;
  const auto options = ParseTesterOptions(args, true, error);
  if (!options || options->Files.size() != 1) {
    err << "vantorel-cli run: " << (options ? "give exactly one test file" : error) << '\n'
        << kUsage;
    return kExitUsage;
  }
  const std::string &path = options->Files.front();
  if (!options->Report.empty() && !lab::ReportFormatOf(options->Report, error)) {
    err << "vantorel-cli run: " << error << '\n' << kUsage;
    return kExitUsage;
  }

  TExtStrGr grid;
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  file.OnMessage = [&err](const std::string &text) { err << text << '\n'; };
  if (!file.LoadFromFile(path)) {
    if (!file.FileError().empty()) err << path << ": " << file.FileError() << '\n';
    err << "vantorel-cli run: " << path << " was refused\n";
    return kExitUsage;
  }

  TStreamConsole console(out);
  const auto device = MakeDevice(console, options->HomeDir);
  if (device->EnterTestMode(grid.PackageName) != TTestModeEntry::Ready) return kExitUsage;
  grid.SetEditMode(false);

  std::map<int, bool> answered;
  std::vector<bool> routed;
  {
    auto timer = std::make_unique<TManualTimer>();
    TManualTimer &loop = *timer;
    TTest test(std::move(timer));
    test.Device = device.get();
    test.Grid = &grid;
    test.OnMessage = console.Writer();
    test.OnStepRead = [&answered](int number, bool ok) { answered[number] = ok; };
    if (options->IntervalMs > 0) test.SetInterval(options->IntervalMs);
    test.RunAll();
    RunTimerLoop(loop);
    for (int pin = 1; pin <= grid.PinCount(); ++pin) routed.push_back(test.HasTesterBit(pin));
  }

  const std::vector<lab::TReportCase> cases = ReportSteps(grid, answered, routed, out);
  const bool allPassed =
      std::all_of(cases.begin(), cases.end(), [](const lab::TReportCase &c) { return c.passed; });
  if (!options->Report.empty() && !lab::WriteReport(options->Report, {{path, cases}}, error)) {
    err << "vantorel-cli run: cannot write the report: " << error << '\n';
    return kExitUsage;
  }
  if (options->Save && !file.SaveToFile(path)) {
    err << "vantorel-cli run: cannot save " << path << ": " << file.FileError() << '\n';
    return kExitUsage;
  }
  return allPassed ? kExitOk : kExitFailed;
}

const TVerbRegistration registration({
    "run",
    "run FILE.cfa [--home DIR] [--interval MS] [--save] [--report FILE.csv|FILE.xml]",
    "runs every step of the test program on the first tester found, as the window's timed run "
    "does, and prints each step's result; --save stores the results in the file; --report "
    "writes each step as a case of a CSV or JUnit XML report, by its extension; exit 0 when "
    "every step passed, 1 when any failed, 2 when the file was refused or test mode could not "
    "start",
    RunProgram,
});

}  // namespace
}  // namespace vantorel::cli
