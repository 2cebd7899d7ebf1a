// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands built on the chip library: a new program generated from a chip, and
// telling which library chip is in the tester's socket.

#include <filesystem>

#include "app/FaultTable.h"
#include "app/LibraryChipList.h"
#include "app/zelkovar_.h"
#include "device/DeviceZelkovarUnit.h"
#include "device/DeviceZelkovarUnitRunner.h"
#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "lab/Coverage.h"
#include "lab/Identification.h"
#include "lab/CoverageText.h"
#include "lab/ProgramGenerator.h"
#include "platform/qt/QtTimer.h"
#include "chip/ChipLibrary.h"

namespace vantorel {
namespace {

constexpr const char *kIdentifyCaption = "Определить микросхему";
constexpr const char *kStopIdentifyCaption = "Остановить определение микросхемы";

// "7400.cfa" in dir; a character that would leave dir is replaced.
std::string ProposedFileName(const std::string &dir, const std::string &chipName) {
  std::string name = chipName;
  for (char &c : name)
    if (c == '/' || c == '\\') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_";
  return (std::filesystem::path(dir) / (name + ".cfa")).string();
}

// The question before a chip of unknown kind is powered: which pins get the supply.
std::string IdentifyQuestion(const std::vector<lab::TSupplyGroup> &groups) {
  std::string text =
      "Микросхема в панели тестера будет проверяться программами микросхем библиотеки:\n";
  for (const lab::TSupplyGroup &group : groups)
    text += "  " + group.package + ": питание (VCC) на вывод " + std::to_string(group.vcc) +
            ", общий (GND) на вывод " + std::to_string(group.gnd) +
            ", программ: " + std::to_string(group.chips.size()) + "\n";
  return text +
         "Микросхема, которой нет среди них, может быть повреждена: вы проверяете её на свой "
         "риск.\nПродолжить?";
}

std::string CaseLine(const lab::TIdentifyCase &c) {
  return std::string(c.passed ? "  пройдена: " : "  не пройдена: ") + c.name + " — шагов " +
         std::to_string(c.stepsPassed) + " из " + std::to_string(c.steps);
}

// The report window's table of a generated program: its summary and homing on top, then the
// faults no step detects (those proved untestable, then the others).
lab::TReportTable GeneratedProgramTable(const std::vector<std::string> &lines,
                                        const lab::TGeneratedProgram &program,
                                        const chip::TChipModel &chip) {
  lab::TReportTable table = FaultTable(lines[0] + ". " + lines[1] + ".");
  for (std::size_t i = 0; i < program.untestable.size(); ++i) {
    AddFaultRow(table, lab::FaultText(program.untestable[i], chip, lab::TLanguage::Russian),
                lab::TFaultClass::Untestable,
                lab::UntestableText(program.untestableWhy[i], chip, lab::TLanguage::Russian));
  }
  for (const lab::TFault &fault : program.undetected) {
    AddFaultRow(table, lab::FaultText(fault, chip, lab::TLanguage::Russian),
                lab::TFaultClass::Missed, "ни один шаг программы её не обнаруживает");
  }
  return table;
}

}  // namespace

void TZelkovarform::FileCreateFromChipClick() {
  const chip::TChipLibrary library = chip::LoadChipLibrary(ChipsDir);
  if (library.chips.empty()) {
    ShowConsole();
    Consol->WriteLine("В библиотеке микросхем " + ChipsDir + " нет ни одной микросхемы.");
    return;
  }
  const chip::TChipModel *chip =
      ChooseLibraryChip(library, dialogs_, "Создать по микросхеме",
                        "Выберите микросхему, тестовую программу для которой создать:");
  if (chip == nullptr) return;
  // Made aside first: a chip the package table has no package for leaves the program as it is.
  TExtStrGr generated;
  std::string error;
  const std::optional<lab::TGeneratedProgram> program =
      lab::GenerateProgram(*chip, generated, error, lab::TLanguage::Russian);
  if (!program) {
    Consol->WriteLine("Не могу создать программу для микросхемы " + chip->Name() + ": " + error);
    return;
  }
  if (!OfferToSaveChanges()) return;
  StopRunBeforeProgramChange();
  ShowConsole();
  const std::string file = ProposedFileName(FileDialogDir(), chip->Name());
  Consol->WriteLine("Создается новый файл по микросхеме " + chip::ChipListLineRussian(*chip) + ":");
  Consol->WriteLine("имя корпуса: " + generated.PackageName + ", кол-во выводов: " +
                    std::to_string(generated.PinCount()) + ", имя файла: " + file + ";");
  const std::vector<std::string> lines =
      lab::GeneratedProgramLines(*program, *chip, lab::TLanguage::Russian);
  for (const std::string &line : lines) Consol->WriteLine(line + ".");
  loadingProgram_ = true;
  lab::CopyProgram(generated, *StrGr);
  loadingProgram_ = false;
  StrGr->SetModified(false);
  StrGr->CurrentFile.SetFullName(file);
  CFAFile->ForgetOwnFile();
  SetStatusText(1, StrGr->Description);
  ProgramReplaced();
  StrGr->SetFocus();
  ShowReport("Создана программа: " + chip::ChipListLineRussian(*chip),
             GeneratedProgramTable(lines, *program, *chip));
}

TDevice &TZelkovarform::TesterDevice() {
  if (!Device) {
    Device = std::make_unique<TDevice>();
    Device->SetLogger(ConsoleWriter());
    Device->SetPackageTableDirs(SearchDirs(kPackageTableFile, DataPlaces()));
  }
  return *Device;
}

void TZelkovarform::TestIdentifyClick() {
  if (Identification && Identification->Running()) {
    StopIdentification();
    return;
  }
  ShowConsole();
  // A student with a program open tests a chip of its package; without one, any chip.
  const std::string package = StrGr->Initialized ? StrGr->PackageName : std::string();
  auto identification = std::make_unique<lab::TIdentification>(
      TesterDevice(), chip::LoadChipLibrary(ChipsDir), package, std::make_unique<TQtTimer>(),
      std::make_unique<TQtTimer>(), Test ? Test->Interval() : TTest::kDefaultIntervalMs);
  if (identification->Groups().empty()) {
    Consol->WriteLine(package.empty() ? "В библиотеке микросхем нет ни одной микросхемы."
                                      : "В библиотеке нет микросхем в корпусе " + package + ".");
    return;
  }
  if (dialogs_.MessageDlg(IdentifyQuestion(identification->Groups()), TMsgDlgType::Warning,
                          {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, TMsgDlgBtn::No) != TModalResult::Yes) {
    Consol->WriteLine("Определение микросхемы отменено.");
    return;
  }
  // The tester is about to run other programs: a run of the current one ends first.
  if (StrGr->Initialized && !StrGr->EditMode) RejimEditClick();
  Consol->WriteLine("Определение микросхемы в панели тестера...");
  // OnRunnerMessage stays empty: the runner's lines of every program would bury the answer.
  identification->OnProgress = [this](int number, int count) {
    SetStatusText(1, "Определение микросхемы: программа " + std::to_string(number) + " из " +
                         std::to_string(count));
  };
  identification->OnProgramProblem = [this](const std::string &chip, const std::string &error) {
    Consol->WriteLine("Не могу создать программу для микросхемы " + chip + ": " + error);
  };
  identification->OnTesterNotReady = [this](const std::string &) {
    Consol->WriteLine("Определение микросхемы не выполнено.");
    IdentificationEnded();
  };
  identification->OnDone = [this](const std::vector<lab::TIdentifyCase> &ranked) {
    const bool found = !ranked.empty() && ranked.front().passed;
    Consol->WriteLine(found ? "Микросхема в панели проходит программы микросхем:"
                            : "Микросхема в панели не проходит программу ни одной микросхемы.");
    for (const lab::TIdentifyCase &c : ranked) Consol->WriteLine(CaseLine(c));
    IdentificationEnded();
  };
  Identification = std::move(identification);
  statusBeforeIdentification_ = StatusText(1);
  TestIdentify->setText(QString::fromUtf8(kStopIdentifyCaption));
  Identification->Start();
}

void TZelkovarform::StopIdentification() {
  if (!Identification || !Identification->Running()) return;
  Identification->Stop();
  Consol->WriteLine("Определение микросхемы остановлено.");
  IdentificationEnded();
}

void TZelkovarform::IdentificationEnded() {
  TestIdentify->setText(QString::fromUtf8(kIdentifyCaption));
  SetStatusText(1, statusBeforeIdentification_);
}

}  // namespace vantorel
