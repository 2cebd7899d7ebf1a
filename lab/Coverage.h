// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How well a test program would catch a faulty chip: the program is run on the model bench
// first with a good chip, where every step must pass, then once for every single fault of the
// chip. A fault is detected when some step that passes on the good chip fails with it (a pin
// disagrees, or the step is not read). For a missed fault the grading says which pin and level
// no step provokes, derived from the program's own steps.

#include <optional>
#include <string>
#include <vector>

#include "lab/ModelBench.h"

namespace vantorel::lab {

// One pin of a step that disagreed on the good chip.
struct TPinDisagreement {
  int pin = 0;  // from 1
  bool driven = false;
  TLevel given = LevelX;  // the driven or expected level
  TLevel read = LevelX;

  bool operator==(const TPinDisagreement &) const = default;
};

// The first step the good chip does not pass.
struct TStepDisagreement {
  int step = 0;
  bool read = true;  // false: the run never reaches the step
  std::vector<TPinDisagreement> pins;
};

// Why a fault was missed, in terms of the program's steps (pins from 1).
struct TMissHint {
  enum class TKind : uint8_t {
    NeverDriven,          // no step drives input `pin` to `level`
    DrivenWithoutEffect,  // steps drive input `pin` to `level`, but none reads a change
    NeverReadAt,          // output `pin` is never read at `level`
    OpenNeverShows,       // output `pin` is never read at 1 without a pull-up nor at 0 with one
    NeverApart,           // no step has `pin` and `otherPin` at different levels
    ApartWithoutEffect,   // steps have them apart, but none reads a change
    Unchecked,            // step `step` would read `level` instead of `goodLevel` on `pin`,
                          // which it does not check
  };
  TKind kind = TKind::NeverDriven;
  int pin = 0;
  int otherPin = 0;
  TLevel level = LevelX;
  int step = 0;
  TLevel goodLevel = LevelX;

  bool operator==(const TMissHint &) const = default;
};

struct TFaultOutcome {
  TFault fault;
  int detectingStep = 0;  // the first step that fails with the fault; 0 when missed
  TMissHint hint;         // when missed

  bool Detected() const { return detectingStep > 0; }
};

struct TCoverage {
  int steps = 0;
  // The first step the good chip fails, if any: the program is wrong for a good chip.
  std::optional<TStepDisagreement> goodChipFailure;
  std::vector<TFaultOutcome> faults;  // in the order of ChipFaults

  bool RightForGoodChip() const { return !goodChipFailure; }
  int Detected() const;
  int Total() const { return static_cast<int>(faults.size()); }
};

// The single faults of a chip: each signal pin (input or output) stuck at 0 and at 1, each
// output open, and each pair of pins side by side in a row of the chip's DIP shorted
// (1-2 ... (n/2-1)-(n/2) and (n/2+1)-(n/2+2) ... (n-1)-n).
std::vector<TFault> ChipFaults(const sim::TChipModel &chip);

// Grades the program in grid on the bench's chip. The grid's results are overwritten: grade a
// copy when they must stay.
TCoverage GradeProgram(TExtStrGr &grid, const TModelBench &bench);

// Why a program cannot be graded on a chip.
struct TBenchProblem {
  enum class TKind : uint8_t {
    NoPackage,     // the virtual tester's package table has no package of the program's name
    ChipTooLarge,  // the chip has more pins than the program's package
  };
  TKind kind = TKind::NoPackage;
  std::string detail;  // NoPackage: why the table gave none (the system's words, if unreadable)
};

// The bench for chip in the virtual tester's socket for the program's package, read from the
// package table at tablePath; nothing, with problem saying why, when there is none.
std::optional<TModelBench> BenchForProgram(const TExtStrGr &grid, const sim::TChipModel &chip,
                                           const std::string &tablePath, TBenchProblem &problem);

// The chip a program's description names: its second comma-separated field, as the new-file
// dialog writes "package, chip, group, surname", without surrounding blanks; empty when none.
std::string DescribedChipName(const std::string &description);

// A copy of the program in grid (lines, names, package, description; no file), for grading
// without touching the original's results.
void CopyProgram(const TExtStrGr &from, TExtStrGr &to);

}  // namespace vantorel::lab
