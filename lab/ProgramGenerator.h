// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A reference test program made from a chip model: one configuration that drives the supply and
// input pins and reads every other pin (pull-ups on open-collector outputs), then the steps.
//
// The chip is split into independent blocks (inputs, memory bits and outputs that share an
// expression or a rule); the blocks are exercised side by side, a block that finishes first
// holding its last levels. A block without memory gets every combination of its inputs, or,
// above kMaxExhaustiveInputs inputs, a set of vectors in which each input changes an output
// both from 0 and from 1. A block with memory starts from an asynchronous set or clear where it
// has one, then walks through every memory state the model reaches from there (breadth-first,
// a clock edge being a step with the clock at its old level followed by one at its new level)
// and shows each asynchronous set or clear acting on a state it changes. Then, fault-directed,
// each block gets the shortest steps the model finds that tell each of its pins stuck at 0 and
// at 1 from the good chip, where its sequence does not yet (holds, disabled outputs and the
// like). Open-collector and 3-state outputs are read with pull-ups, so letting go reads 1.
//
// The levels every read pin is expected at are what the model bench reads on the good chip, so
// the program passes on the tester exactly when the chip in the socket answers as the model.

#include <optional>
#include <string>
#include <vector>

#include "grid/ExtStrGrUnit.h"
#include "lab/Language.h"
#include "sim/ChipModel.h"
#include "sim/PackageTable.h"

namespace vantorel::lab {

// Blocks of more inputs than this are not tried in every combination.
constexpr int kMaxExhaustiveInputs = 8;
// A block's exploration stops at this many memory states, its sequence at this many steps.
constexpr int kMaxExploredStates = 256;
constexpr int kMaxBlockSteps = 2048;

struct TGeneratedBlock {
  std::vector<std::string> inputs;   // pin names, in pin order
  std::vector<std::string> outputs;  // pin names, in pin order
  int memoryBits = 0;
  int steps = 0;  // the block's own sequence
  // Without memory: the input vectors tried, of 2^inputs.
  long long combinations = 0;
  long long allCombinations = 0;
  // With memory.
  int statesReached = 0;
  bool statesCut = false;  // the exploration stopped at kMaxExploredStates or kMaxBlockSteps
  int clockEdges = 0;      // edges of clock inputs in the sequence
  std::vector<std::string> asynchronousInputs;  // inputs of a set or clear
  int asynchronousRules = 0;
  int asynchronousShown = 0;  // those seen changing a state
  bool startsFromReset = false;
  // Steps added, after the above, where a pin stuck at 0 or 1 was not yet told from the good
  // chip; and the stuck pins ("A1 at 0") no steps in reach tell apart.
  int faultDirectedSteps = 0;
  std::vector<std::string> uncaughtStuckPins;
};

struct TGeneratedProgram {
  std::string chip;
  std::string package;
  int steps = 0;
  std::vector<TGeneratedBlock> blocks;
};

// The package the program is made for: "DIP" and the chip's pin count.
std::string GeneratedPackageName(const sim::TChipModel &chip);

// Builds the program for chip in package into grid (replacing its program; not marked
// modified). Fails, with error saying why, when the package has fewer pins than the chip.
std::optional<TGeneratedProgram> GenerateProgram(const sim::TChipModel &chip,
                                                 const sim::TPackage &package, TExtStrGr &grid,
                                                 std::string &error);

// The same in the chip's package (GeneratedPackageName) of the virtual tester's package table.
std::optional<TGeneratedProgram> GenerateProgram(const sim::TChipModel &chip, TExtStrGr &grid,
                                                 std::string &error);

// What the program covers, one line per block and a first line for the whole, for people.
std::vector<std::string> CoverageLines(const TGeneratedProgram &program,
                                       TLanguage language = TLanguage::English);

}  // namespace vantorel::lab
