// SPDX-License-Identifier: GPL-3.0-or-later
// The window's grading of a student's program: the faults of its chip it would catch, worked
// out on the chip model, so that it needs no tester and works while the program is edited.

#include "app/LibraryChipList.h"
#include "app/zelkovar_.h"
#include "grid/ExtStrGrUnit.h"
#include "lab/Coverage.h"
#include "lab/CoverageText.h"
#include "sim/ChipLibrary.h"
#include "sim/Simulator.h"

namespace vantorel {
namespace {

constexpr auto kRussian = lab::TLanguage::Russian;

// The chip the description names, else the one the user picks from the library; nullptr when
// there is none or the user cancelled.
const sim::TChipModel *ChooseChip(const sim::TChipLibrary &library, const std::string &named,
                                  TDialogs &dialogs) {
  if (const sim::TChipModel *chip = sim::FindChip(library.chips, named)) return chip;
  const std::string prompt =
      (named.empty() ? std::string("Описание программы не называет микросхему.")
                     : "Микросхемы «" + named + "» нет в библиотеке.") +
      " Выберите микросхему, для которой написана программа:";
  return ChooseLibraryChip(library, dialogs, "Оценить программу", prompt);
}

std::vector<std::string> ReportLines(const lab::TCoverage &coverage, const TExtStrGr &grid,
                                     const sim::TChipModel &chip) {
  std::vector<std::string> lines;
  if (!coverage.RightForGoodChip()) {
    lines.push_back("Программа неверна для исправной микросхемы: " +
                    lab::DisagreementText(*coverage.goodChipFailure, grid, kRussian));
  }
  lines.push_back("Обнаруживается неисправностей: " + std::to_string(coverage.Detected()) + " из " +
                  std::to_string(coverage.Total()) + " (" +
                  lab::PercentText(coverage.Detected(), coverage.Total()) + "%).");
  if (coverage.Detected() == coverage.Total()) return lines;
  lines.push_back("Пропущенные неисправности:");
  for (const lab::TFaultOutcome &outcome : coverage.faults) {
    if (outcome.Detected()) continue;
    lines.push_back("  " + lab::FaultText(outcome.fault, chip, kRussian) + " — " +
                    lab::HintText(outcome.hint, chip, kRussian));
  }
  return lines;
}

}  // namespace

void TZelkovarform::TestGradeClick() {
  if (!StrGr || !StrGr->Initialized) return;
  ShowConsole();
  const sim::TChipLibrary library = sim::LoadChipLibrary(ChipsDir);
  const sim::TChipModel *chip =
      ChooseChip(library, lab::DescribedChipName(StrGr->Description), dialogs_);
  if (chip == nullptr) {
    Consol->WriteLine("Оценка программы отменена: микросхема не выбрана.");
    return;
  }
  Consol->WriteLine("Оценка программы для микросхемы " + sim::ChipNameWithAliases(*chip) + " (" +
                    chip->Title() + "):");
  // The student's grid keeps its results: the bench runs on a copy.
  TExtStrGr copy;
  lab::CopyProgram(*StrGr, copy);
  lab::TBenchProblem problem;
  const auto bench = lab::BenchForProgram(copy, *chip, sim::FindDataPath("tipdevice.ini"), problem);
  if (!bench) {
    Consol->WriteLine(lab::BenchProblemText(problem, copy, *chip, kRussian) + ".");
    return;
  }
  const lab::TCoverage coverage = lab::GradeProgram(copy, *bench);
  for (const std::string &line : ReportLines(coverage, copy, *chip)) Consol->WriteLine(line);
}

}  // namespace vantorel
