// SPDX-License-Identifier: GPL-3.0-or-later
// vantorel-cli scan: the tester search of test mode with its whole log and statistics.

#include <ostream>

#include "cli/TesterSession.h"
#include "cli/Verbs.h"

namespace vantorel::cli {
namespace {

int RunScan(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  std::string error;
  const auto options = ParseTesterOptions(args, false, error);
  if (!options || !options->Files.empty()) {
    err << "vantorel-cli scan: " << (options ? "unexpected argument " + options->Files[0] : error)
        << "\nusage: vantorel-cli scan [--home DIR]\n";
    return kExitUsage;
  }
  TStreamConsole console(out);
  const auto device = MakeDevice(console, options->PackageTableDirs);
  device->Rescan();
  return device->Base().FoundCount() > 0 ? kExitOk : kExitFailed;
}

const TVerbRegistration registration({
    "scan",
    "scan [--home DIR]",
    "greets every serial port, reads DIR/tipdevice.ini (default: the first one beside the "
    "program, in ~/.config/vantorel/, /etc/vantorel/ or the installed data) and "
    "logs what was found; exit 0 when a tester answered, 1 otherwise",
    RunScan,
});

}  // namespace
}  // namespace vantorel::cli
