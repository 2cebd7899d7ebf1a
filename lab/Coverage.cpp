// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Coverage.h"

#include <algorithm>

namespace vantorel::lab {
namespace {

using TKind = TFault::TKind;
using THintKind = TMissHint::TKind;

bool IsOutput(sim::TPinKind kind) {
  return kind == sim::TPinKind::Output || kind == sim::TPinKind::OpenCollector;
}

bool IsSignal(sim::TPinKind kind) {
  return kind == sim::TPinKind::Input || IsOutput(kind);
}

// What one run gave: each step's results, pin by pin, and whether it was read.
struct TPicture {
  std::vector<std::vector<TLevel>> results;  // [step index][pin index]
  std::vector<bool> read;
};

// The program's steps in column order (step i has Number i + 1).
std::vector<TStrGrLine *> StepsOf(TExtStrGr &grid) {
  std::vector<TStrGrLine *> steps;
  for (const auto &line : grid.Lines)
    if (line->Kind == KindStep) steps.push_back(line.get());
  return steps;
}

class TGrader {
 public:
  TGrader(TExtStrGr &grid, const TModelBench &bench)
      : grid_(grid), bench_(bench), bits_(bench.BitsFor(grid)), steps_(StepsOf(grid)) {}

  TCoverage Grade() {
    TCoverage coverage;
    coverage.steps = static_cast<int>(steps_.size());
    good_ = RunWith({});
    passing_.assign(steps_.size(), false);
    for (std::size_t s = 0; s < steps_.size(); ++s) {
      passing_[s] = good_.read[s] && StepPasses(*steps_[s]);
      if (!passing_[s] && !coverage.goodChipFailure) coverage.goodChipFailure = Disagreement(s);
    }
    for (const TFault &fault : ChipFaults(bench_.Chip())) coverage.faults.push_back(Try(fault));
    return coverage;
  }

 private:
  TPicture RunWith(const TFault &fault) {
    const std::vector<int> readNumbers = bench_.Run(grid_, fault);
    TPicture picture;
    picture.read.assign(steps_.size(), false);
    for (int number : readNumbers)
      if (number >= 1 && number <= static_cast<int>(steps_.size())) picture.read[number - 1] = true;
    for (const TStrGrLine *step : steps_) {
      std::vector<TLevel> levels;
      levels.reserve(step->Pins.size());
      for (const auto &cell : step->Pins) levels.push_back(cell ? cell->Result : LevelX);
      picture.results.push_back(std::move(levels));
    }
    return picture;
  }

  bool StepPasses(const TStrGrLine &step) const {
    return MismatchedPins(step, bits_, grid_.PinCount()).empty();
  }

  TStepDisagreement Disagreement(std::size_t s) const {
    const TStrGrLine &step = *steps_[s];
    TStepDisagreement disagreement{step.Number, good_.read[s], {}};
    for (int pin : MismatchedPins(step, bits_, grid_.PinCount())) {
      const TPinsData &cell = *step.GetPin(pin - 1);
      const bool driven = step.GetPinMode(pin) == ModeOut;
      disagreement.pins.push_back(
          {pin, driven, driven ? cell.Stimulus : cell.Expected, cell.Result});
    }
    return disagreement;
  }

  TFaultOutcome Try(const TFault &fault) {
    const TPicture faulty = RunWith(fault);
    TFaultOutcome outcome{fault, 0, {}};
    for (std::size_t s = 0; s < steps_.size(); ++s) {
      if (!passing_[s]) continue;
      if (!faulty.read[s] || !StepPasses(*steps_[s])) {
        outcome.detectingStep = steps_[s]->Number;
        return outcome;
      }
    }
    outcome.hint = HintFor(fault, faulty);
    return outcome;
  }

  // The first pin of a passing step whose reading the fault changes: no step checks it there.
  std::optional<TMissHint> UncheckedChange(const TPicture &faulty) const {
    for (std::size_t s = 0; s < steps_.size(); ++s) {
      if (!passing_[s]) continue;
      for (std::size_t p = 0; p < faulty.results[s].size(); ++p) {
        const TLevel bad = faulty.results[s][p];
        const TLevel good = good_.results[s][p];
        if (bad != good)
          return TMissHint{
              THintKind::Unchecked, static_cast<int>(p) + 1, 0, bad, steps_[s]->Number, good};
      }
    }
    return std::nullopt;
  }

  // Whether some passing step meets the test, given the step and its good results.
  template <typename TTest>
  bool AnyPassingStep(TTest test) const {
    for (std::size_t s = 0; s < steps_.size(); ++s)
      if (passing_[s] && test(*steps_[s], good_.results[s])) return true;
    return false;
  }

  TMissHint HintFor(const TFault &fault, const TPicture &faulty) const {
    if (auto unchecked = UncheckedChange(faulty)) return *unchecked;
    const int pin = fault.pin;
    switch (fault.kind) {
      case TKind::StuckAt0:
      case TKind::StuckAt1: {
        // The fault shows only when the pin is made to carry the other level.
        const TLevel other = fault.kind == TKind::StuckAt0 ? Level1 : Level0;
        if (IsOutput(bench_.Chip().Pin(pin).kind)) return {THintKind::NeverReadAt, pin, 0, other};
        const bool driven = AnyPassingStep([&](const TStrGrLine &step, const auto &) {
          return step.GetPinMode(pin) == ModeOut && step.GetPin(pin - 1)->Stimulus == other;
        });
        return {driven ? THintKind::DrivenWithoutEffect : THintKind::NeverDriven, pin, 0, other};
      }
      case TKind::Open:
        return {THintKind::OpenNeverShows, pin};
      case TKind::Short: {
        const bool apart = AnyPassingStep([&](const TStrGrLine &, const auto &results) {
          const TLevel a = results[fault.pin - 1];
          const TLevel b = results[fault.otherPin - 1];
          return a != LevelX && b != LevelX && a != b;
        });
        return {apart ? THintKind::ApartWithoutEffect : THintKind::NeverApart, pin, fault.otherPin};
      }
      case TKind::None:
        break;
    }
    return {};
  }

  TExtStrGr &grid_;
  const TModelBench &bench_;
  const TStepBits bits_;
  const std::vector<TStrGrLine *> steps_;
  TPicture good_;
  std::vector<bool> passing_;
};

}  // namespace

int TCoverage::Detected() const {
  return static_cast<int>(std::count_if(faults.begin(), faults.end(),
                                        [](const TFaultOutcome &f) { return f.Detected(); }));
}

std::vector<TFault> ChipFaults(const sim::TChipModel &chip) {
  std::vector<TFault> faults;
  const int pins = chip.PinCount();
  for (int pin = 1; pin <= pins; ++pin) {
    if (!IsSignal(chip.Pin(pin).kind)) continue;
    faults.push_back({TKind::StuckAt0, pin});
    faults.push_back({TKind::StuckAt1, pin});
  }
  for (int pin = 1; pin <= pins; ++pin) {
    if (IsOutput(chip.Pin(pin).kind)) faults.push_back({TKind::Open, pin});
  }
  const int row = pins / 2;
  for (int pin = 1; pin < pins; ++pin)
    if (pin != row) faults.push_back({TKind::Short, pin, pin + 1});
  return faults;
}

TCoverage GradeProgram(TExtStrGr &grid, const TModelBench &bench) {
  return TGrader(grid, bench).Grade();
}

std::optional<TModelBench> BenchForProgram(const TExtStrGr &grid, const sim::TChipModel &chip,
                                           const std::string &tablePath, TBenchProblem &problem) {
  auto package = VirtualTesterPackage(tablePath, grid.PackageName, problem.detail);
  if (!package) {
    problem.kind = TBenchProblem::TKind::NoPackage;
    return std::nullopt;
  }
  if (chip.PinCount() > std::min(package->pinCount, grid.PinCount())) {
    problem = {TBenchProblem::TKind::ChipTooLarge, {}};
    return std::nullopt;
  }
  return TModelBench(chip, std::move(*package));
}

std::string DescribedChipName(const std::string &description) {
  const std::size_t first = description.find(',');
  if (first == std::string::npos) return {};
  const std::size_t second = description.find(',', first + 1);
  std::string field = description.substr(
      first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::size_t begin = field.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return field.substr(begin, field.find_last_not_of(" \t") - begin + 1);
}

void CopyProgram(const TExtStrGr &from, TExtStrGr &to) {
  // Built the way the loader builds a program: each line filled in the trailing empty step,
  // a configuration put before it, and the spare step dropped at the end.
  to.InitProgram(from.PinCount());
  to.PinNames = from.PinNames;
  to.PackageName = from.PackageName;
  to.Description = from.Description;
  bool first = true;
  for (const auto &line : from.Lines) {
    TStrGrLine *copy = nullptr;
    if (first) {
      copy = to.LineAt(kFirstLineColumn);
      first = false;
    } else if (line->Kind == KindStep) {
      if (!to.InsertLine(KindStep, to.ColCount() - 1, false)) continue;
      copy = to.LineAt(to.ColCount() - 2);
    } else {
      if (!to.InsertLine(KindConfig, to.ColCount() - 2, false)) continue;
      copy = to.LineAt(to.ColCount() - 2);
    }
    for (std::size_t i = 0; i < line->Pins.size(); ++i) {
      TPinsData *cell = copy ? copy->GetPin(static_cast<int>(i)) : nullptr;
      if (cell && line->Pins[i]) *cell = *line->Pins[i];
    }
  }
  to.DeleteLine(to.ColCount() - 1);
  to.SetModified(false);
}

}  // namespace vantorel::lab
