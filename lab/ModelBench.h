// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test program run in process on a chip model, as a timed run runs it on the virtual tester
// with that chip in its socket, but with no port and no waits: the bench of coverage, of the
// generated programs and of anything else that asks what a chip (good or faulty) would answer.
//
// Step semantics are the runner's own (TStepBits): a configuration sends its directions and is
// followed by a step, whose levels are sent and whose pins are read; the results go into the
// step's cells. Like the timed run, the run ends at a configuration not followed by a step.
// The socket starts as after the tester's reset: every pin read, no pull-up, the chip unpowered.

#include <optional>
#include <string>
#include <vector>

#include "device/DeviceZelkovarUnitStepBits.h"
#include "grid/ExtStrGrUnit.h"
#include "sim/ChipModel.h"
#include "sim/PackageTable.h"

namespace vantorel::lab {

// One fault of the chip or of its socket.
struct TFault {
  enum class TKind : uint8_t { None, StuckAt0, StuckAt1, Open, Short };
  TKind kind = TKind::None;
  int pin = 0;       // from 1
  int otherPin = 0;  // the other pin of a short

  bool operator==(const TFault &) const = default;
};

// The package named packageName in the virtual tester's entry of the package table at
// tablePath; nothing, with error saying why, when there is none.
std::optional<sim::TPackage> VirtualTesterPackage(const std::string &tablePath,
                                                  const std::string &packageName,
                                                  std::string &error);

class TModelBench {
 public:
  // The chip sits in the package's socket, its pin p where the package's pin p is. The chip is
  // borrowed and must outlive the bench.
  TModelBench(const sim::TChipModel &chip, sim::TPackage package);

  // Runs the program's lines with the fault in place, stores each step's results and returns
  // the numbers of the steps that were read (the others' results are LevelX).
  std::vector<int> Run(TExtStrGr &grid, const TFault &fault = {}) const;

  // The program's bits for this package: pin i+1's tester bit, as the runner takes it.
  TStepBits BitsFor(const TExtStrGr &grid) const;
  const sim::TChipModel &Chip() const { return *chip_; }
  const sim::TPackage &Package() const { return package_; }

 private:
  const sim::TChipModel *chip_;
  sim::TPackage package_;
};

// The pins (from 1) of a step that did not match what the step gives them (PinVerdict).
std::vector<int> MismatchedPins(const TStrGrLine &step, const TStepBits &bits, int pinCount);

}  // namespace vantorel::lab
