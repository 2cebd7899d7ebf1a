// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The virtual tester put together: the chip from its description, the package from the package
// table, the socket and the protocol engine, and the program's loop on a pseudo-terminal.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "sim/ChipModel.h"
#include "sim/PackageTable.h"
#include "sim/SimOptions.h"
#include "sim/Socket.h"

namespace vantorel::sim {

// Where the data file or directory (ending in '/') relative is: the first that exists of the
// places the programs search (platform/DataFiles.h), with the program's data/ and the source
// tree's data/ after the data relative to the program; in the source tree when none holds it.
std::string FindDataPath(const std::string &relative);

// The directory of the chip descriptions the options name (or the default), ending in '/'.
std::string ChipsDir(const TSimOptions &options);

// --list: one line per library chip on out, "name (equivalents): title"; a file that cannot be
// read is named on err. Returns the exit code: 1 when any could not be read.
int ListChips(const TSimOptions &options, std::ostream &out, std::ostream &err);

// The chip in its socket as the options describe it. The chip model and package outlive the
// socket that refers to them.
struct TSimBench {
  std::unique_ptr<TChipModel> model;
  TPackage package;
  std::unique_ptr<TSocket> socket;
};

// Loads the chip and the package and wires the socket (stuck faults applied). Fails when the
// chip or the package table cannot be read, the tester has no such package, the package has
// fewer pins than the chip, or a stuck pin is not a pin of the chip.
std::optional<TSimBench> BuildBench(const TSimOptions &options, const TSocket::TLog &log,
                                    std::string &error);

// Runs the program: announces the port on out, traces and notes to err (or the trace file),
// answers until SIGINT, SIGTERM or SIGHUP. Returns the exit code.
int RunSimulator(const TSimOptions &options, std::ostream &out, std::ostream &err);

}  // namespace vantorel::sim
