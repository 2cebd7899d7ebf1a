// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Telling which library chip is in the tester's socket: the generated program of every library
// chip whose package and supply pins fit is run on it, and the chips whose program it passes
// are listed best first. The command-line tool runs the programs one after another on a plain
// timer loop; the window runs them on its own timers (TIdentification), so that it stays
// responsive for the minutes a package's programs take.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chip/ChipLibrary.h"
#include "chip/ChipModel.h"
#include "device/DeviceZelkovarUnit.h"
#include "device/DeviceZelkovarUnitRunner.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Timer.h"

namespace vantorel::lab {

// Chips that share a package and supply pins are tried together: one warning names the pins
// every program of the group drives.
struct TSupplyGroup {
  std::string package;
  int vcc = 0;
  int gnd = 0;
  std::vector<const chip::TChipModel *> chips;  // borrowed from the library
};

// The groups of chips (in library order) whose generated program is for package; every
// package when it is empty.
std::vector<TSupplyGroup> SupplyGroups(const std::vector<chip::TChipModel> &chips,
                                       const std::string &package);

// What a run of a program on the tester brought back besides the results in its cells.
struct TProgramRun {
  std::map<int, bool> answered;  // step number: whether the tester answered it
  std::vector<bool> routed;      // element i: pin i+1 has a tester bit
};

// The step was answered and no pin of it disagrees (PinVerdict).
bool StepPassed(const TStrGrLine &step, int pinCount, const TProgramRun &run);

// One chip's program on the chip in the socket.
struct TIdentifyCase {
  std::string name;  // the chip with its equivalents
  bool passed = false;
  int steps = 0;
  int stepsPassed = 0;
};

// The case of a program run: its steps counted, passed when there are some and all passed.
TIdentifyCase ScoreRun(std::string name, const TExtStrGr &grid, const TProgramRun &run);

// Best first: every step passed, then the larger share of steps passed; ties keep their order.
void RankCases(std::vector<TIdentifyCase> &cases);

// Runs the generated programs of library's chips for package (every package when empty) on
// device, a supply group after another, each as the window's
// timed run runs a program (a TTest on runTimer at intervalMs); pollTimer looks every few
// milliseconds whether the current run is over. Test mode is entered for each group's package.
// The results are reported once, ranked, through OnDone; a tester that cannot test a package
// ends it early through OnTesterNotReady (EnterTestMode has logged why).
class TIdentification {
 public:
  TIdentification(TDevice &device, chip::TChipLibrary library, const std::string &package,
                  std::unique_ptr<TTimer> runTimer, std::unique_ptr<TTimer> pollTimer,
                  int intervalMs);
  ~TIdentification();
  TIdentification(const TIdentification &) = delete;
  TIdentification &operator=(const TIdentification &) = delete;

  TOnMessage OnRunnerMessage;  // the runner's lines; may be empty
  // Before each chip's program: its number from 1 and the number of programs.
  std::function<void(int number, int count)> OnProgress;
  std::function<void(const std::vector<TIdentifyCase> &ranked)> OnDone;
  std::function<void(const std::string &package)> OnTesterNotReady;
  // A chip whose program cannot be made (the package table lacks its package): chip, why.
  std::function<void(const std::string &chip, const std::string &error)> OnProgramProblem;

  // The groups it will run, for the warning before Start; empty when no chip fits the package.
  const std::vector<TSupplyGroup> &Groups() const { return groups_; }

  void Start();
  // Ends a run in progress (its pending read finished) and reports nothing more.
  void Stop();
  bool Running() const { return running_; }
  // The poll timer's event: when the current program's run is over, score it and go on.
  void OnPoll();

 private:
  // Starts the next chip's program (entering test mode at a new group); finishes after the last.
  void StartNext();
  void Finish();

  TDevice &device_;
  const chip::TChipLibrary library_;
  const std::vector<TSupplyGroup> groups_;  // of library_'s chips
  std::unique_ptr<TTimer> pollTimer_;
  TTest test_;
  TExtStrGr grid_;
  TProgramRun run_;
  std::vector<TIdentifyCase> cases_;
  size_t group_ = 0;
  size_t chip_ = 0;  // the next chip of groups_[group_]
  int number_ = 0;
  int count_ = 0;
  std::string currentName_;
  bool running_ = false;
};

}  // namespace vantorel::lab
