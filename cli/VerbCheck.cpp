// SPDX-License-Identifier: GPL-3.0-or-later
// vantorel-cli check: loads a test file as the window's Open does and says what it holds.

#include <ostream>

#include "cli/CfaSession.h"
#include "cli/Verbs.h"

namespace vantorel::cli {
namespace {

int RunCheck(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  if (args.size() != 1) {
    err << "usage: vantorel-cli check FILE.cfa\n";
    return kExitUsage;
  }
  TExtStrGr grid;
  const int code = LoadProgramForCli(args[0], grid, out, err);
  if (code == kExitOk) out << ProgramSummary(grid) << '\n';
  return code;
}

const TVerbRegistration registration({
    "check",
    "check FILE.cfa",
    "loads a test file, prints every message of the loader and the grid and a summary line; "
    "exit 0 when it loaded, 1 when it was refused, 2 when it cannot be read",
    RunCheck,
});

}  // namespace
}  // namespace vantorel::cli
