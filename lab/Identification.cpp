// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Identification.h"

#include <algorithm>
#include <tuple>

#include "lab/ProgramGenerator.h"

namespace vantorel::lab {
namespace {

// How often the window looks whether a program's run is over.
constexpr int kPollIntervalMs = 20;

}  // namespace

std::vector<TSupplyGroup> SupplyGroups(const std::vector<chip::TChipModel> &chips,
                                       const std::string &package) {
  std::map<std::tuple<std::string, int, int>, size_t> index;
  std::vector<TSupplyGroup> groups;
  for (const chip::TChipModel &chip : chips) {
    const std::string chipPackage = GeneratedPackageName(chip);
    if (!package.empty() && chipPackage != package) continue;
    int vcc = 0;
    int gnd = 0;
    for (int pin = 1; pin <= chip.PinCount(); ++pin) {
      if (chip.Pin(pin).kind == chip::TPinKind::Vcc) vcc = pin;
      if (chip.Pin(pin).kind == chip::TPinKind::Gnd) gnd = pin;
    }
    const auto [it, added] = index.try_emplace({chipPackage, vcc, gnd}, groups.size());
    if (added) groups.push_back({chipPackage, vcc, gnd, {}});
    groups[it->second].chips.push_back(&chip);
  }
  return groups;
}

bool StepPassed(const TStrGrLine &step, int pinCount, const TProgramRun &run) {
  const auto read = run.answered.find(step.Number);
  if (read == run.answered.end() || !read->second) return false;
  for (int pin = 1; pin <= pinCount; ++pin) {
    const bool hasBit = pin <= static_cast<int>(run.routed.size()) && run.routed[pin - 1];
    if (PinVerdict(step, pin, hasBit) == TPinVerdict::Mismatch) return false;
  }
  return true;
}

TIdentifyCase ScoreRun(std::string name, const TExtStrGr &grid, const TProgramRun &run) {
  TIdentifyCase result;
  result.name = std::move(name);
  for (const auto &line : grid.Lines) {
    if (line->Kind != KindStep) continue;
    ++result.steps;
    if (StepPassed(*line, grid.PinCount(), run)) ++result.stepsPassed;
  }
  result.passed = result.steps > 0 && result.stepsPassed == result.steps;
  return result;
}

void RankCases(std::vector<TIdentifyCase> &cases) {
  std::stable_sort(cases.begin(), cases.end(), [](const auto &a, const auto &b) {
    if (a.passed != b.passed) return a.passed;
    return static_cast<long long>(a.stepsPassed) * b.steps >
           static_cast<long long>(b.stepsPassed) * a.steps;
  });
}

TIdentification::TIdentification(TDevice &device, chip::TChipLibrary library,
                                 const std::string &package, std::unique_ptr<TTimer> runTimer,
                                 std::unique_ptr<TTimer> pollTimer, int intervalMs)
    : device_(device),
      library_(std::move(library)),
      groups_(SupplyGroups(library_.chips, package)),
      pollTimer_(std::move(pollTimer)),
      test_(std::move(runTimer)) {
  test_.Device = &device_;
  test_.Grid = &grid_;
  test_.OnMessage = [this](const std::string &text) {
    if (OnRunnerMessage) OnRunnerMessage(text);
  };
  test_.OnStepRead = [this](int number, bool answered) { run_.answered[number] = answered; };
  test_.SetInterval(intervalMs);
  pollTimer_->SetInterval(kPollIntervalMs);
  pollTimer_->OnTimer = [this] { OnPoll(); };
  for (const TSupplyGroup &group : groups_) count_ += static_cast<int>(group.chips.size());
}

TIdentification::~TIdentification() {
  Stop();
}

void TIdentification::Start() {
  if (running_) return;
  running_ = true;
  cases_.clear();
  group_ = 0;
  chip_ = 0;
  number_ = 0;
  StartNext();
}

void TIdentification::Stop() {
  running_ = false;
  pollTimer_->SetEnabled(false);
  test_.Stop();
}

void TIdentification::OnPoll() {
  if (!running_ || test_.RunInProgress()) return;
  for (int pin = 1; pin <= grid_.PinCount(); ++pin) run_.routed.push_back(test_.HasTesterBit(pin));
  cases_.push_back(ScoreRun(currentName_, grid_, run_));
  StartNext();
}

void TIdentification::StartNext() {
  pollTimer_->SetEnabled(false);
  while (group_ < groups_.size()) {
    const TSupplyGroup &group = groups_[group_];
    if (chip_ >= group.chips.size()) {
      ++group_;
      chip_ = 0;
      continue;
    }
    if (chip_ == 0 && device_.EnterTestMode(group.package) != TTestModeEntry::Ready) {
      running_ = false;
      if (OnTesterNotReady) OnTesterNotReady(group.package);
      return;
    }
    const chip::TChipModel &chip = *group.chips[chip_++];
    ++number_;
    std::string error;
    if (!GenerateProgram(chip, grid_, error)) {
      if (OnProgramProblem) OnProgramProblem(chip.Name(), error);
      continue;
    }
    if (OnProgress) OnProgress(number_, count_);
    currentName_ = chip::ChipNameWithAliases(chip);
    run_ = {};
    grid_.SetEditMode(false);
    test_.RunAll();
    pollTimer_->SetEnabled(true);
    return;
  }
  Finish();
}

void TIdentification::Finish() {
  running_ = false;
  RankCases(cases_);
  if (OnDone) OnDone(cases_);
}

}  // namespace vantorel::lab
