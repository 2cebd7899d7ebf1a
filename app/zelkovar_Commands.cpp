// The window's file commands, mode switches and run commands.

#include <QApplication>
#include <QCursor>

#include "app/DialogSetIntervalUnit.h"
#include "app/zelkovar_.h"
#include "device/DeviceZelkovarUnit.h"
#include "device/DeviceZelkovarUnitRunner.h"
#include "files/CFAFileUnit.h"
#include "files/qt/DialogStudentNewCFAUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/qt/QtTimer.h"

namespace vantorel {
namespace {

// The busy cursor for as long as the window does not respond (the port scan).
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;
};

}  // namespace

// --- file commands ---

bool TZelkovarform::OfferToSaveChanges() {
  return !StrGr->Modified || AskToSaveChanges("Текущий файл не сохранен, сохранить?");
}

bool TZelkovarform::AskToSaveChanges(const char *question) {
  switch (dialogs_.MessageDlg(question, TMsgDlgType::Warning,
                              {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel},
                              TMsgDlgBtn::Yes)) {
    case TModalResult::Yes:
      return CFAFile->SaveWithDialog();
    case TModalResult::No:
      return true;
    default:  // Cancel, or the box closed without a button
      return false;
  }
}

void TZelkovarform::StopRunBeforeProgramChange() {
  if (Test) Test->StopBeforeProgramChange();
}

std::optional<TNewFileAnswer> TZelkovarform::ShowNewFileDialog() {
  TDialogStudentNewCFA NewFileDialog(dialogs_, this);
  return NewFileDialog.AskNewFile();
}

void TZelkovarform::ProgramReplaced() {
  SetFileCaption(StrGr->CurrentFile.FullName());
  for (QAction *item : {FileSave, StyleSizeMinus, StyleSizePlus, StyleSizeDefault, TestGrade}) {
    item->setEnabled(true);
  }
  SetModeCommands(true);
}

void TZelkovarform::FileCreateClick() {
  if (!OfferToSaveChanges()) return;
  const std::optional<TNewFileAnswer> answer = NewFileAsker ? NewFileAsker() : ShowNewFileDialog();
  if (!answer) return;
  // A timed run must not go on over the program that is about to be replaced.
  StopRunBeforeProgramChange();
  Consol->WriteLine("Создается новый файл с параметрами:");
  Consol->WriteLine("имя корпуса: " + answer->package + ", кол-во выводов: " +
                    std::to_string(answer->pins) + ", имя файла: " + answer->file + ";");
  Consol->WriteLine("Описание: " + answer->description + ".");
  StrGr->InitProgram(answer->pins);
  StrGr->PackageName = answer->package;
  StrGr->CurrentFile.SetFullName(answer->file);
  StrGr->Description = answer->description;
  SetStatusText(1, answer->description);
  ProgramReplaced();
  StrGr->SetFocus();
}

void TZelkovarform::FileOpenClick() {
  if (!OfferToSaveChanges()) return;
  // A timed run goes on while the user looks for a file, and stops before the chosen one is
  // read: the loader may show boxes, during which the run would tick, while it builds the
  // program.
  if (!CFAFile->OpenWithDialog([this] { StopRunBeforeProgramChange(); })) return;
  ProgramOpened();
}

void TZelkovarform::OpenFileAtStart(const std::string &path) {
  if (CFAFile->OpenFile(path)) ProgramOpened();
}

void TZelkovarform::ProgramOpened() {
  ProgramReplaced();
  SetStatusText(1, StrGr->Description);
  StrGr->SetFocus();
}

void TZelkovarform::FileSaveClick() {
  if (CFAFile->SaveWithDialog()) SetFileCaption(StrGr->CurrentFile.FullName());
  StrGr->SetFocus();
}

// --- modes ---

void TZelkovarform::RejimTestClick() {
  if (!Device) {
    Device = std::make_unique<TDevice>();
    Device->SetLogger(ConsoleWriter());
    Device->SetHomeDir(HomeDir);
  }
  {
    const TBusyCursor busy;
    if (Device->EnterTestMode(StrGr->PackageName) != TTestModeEntry::Ready) return;
  }
  if (!Test) {
    Test = std::make_unique<TTest>(std::make_unique<TQtTimer>());
    Test->OnMessage = ConsoleWriter();
    Test->Device = Device.get();
    Test->Grid = StrGr.get();
  }
  StrGr->SetEditMode(false);
  SetModeCommands(false);
}

void TZelkovarform::RejimEditClick() {
  // Editing may remove the columns a timed run would step through next.
  StopRunBeforeProgramChange();
  if (Device) Device->ResetOutputs();
  SetModeCommands(true);
  StrGr->SetEditMode(true);
}

// --- run commands ---

void TZelkovarform::TestRunOnceClick() {
  if (!Test) return;
  Test->RunStep(StrGr->CurrentStepNumber());
  if (StrGr->CurrentStepNumber() >= StrGr->LastStepNumber()) {
    StrGr->GoToStep(1);
  } else {
    StrGr->GoToStep(StrGr->CurrentStepNumber() + 1);
  }
}

void TZelkovarform::TestRunAllClick() {
  if (!Test) return;
  RunStartCol = StrGr->Col();
  Test->RunAll();
}

void TZelkovarform::TestPauseClick() {
  if (Test) Test->Pause();
}

void TZelkovarform::TestStopClick() {
  if (!Test) return;
  Test->Stop();
  if (RunStartCol >= kFirstLineColumn && RunStartCol < StrGr->ColCount())
    StrGr->SetCol(RunStartCol);
}

bool TZelkovarform::ShowIntervalDialog(int value, int &result) {
  TDialogSetInterval IntervalDialog(this);
  return IntervalDialog.Execute(value, result);
}

void TZelkovarform::TestSetIntervalClick() {
  if (!Test) return;
  int result = Test->Interval();
  const bool accepted = IntervalAsker ? IntervalAsker(Test->Interval(), result)
                                      : ShowIntervalDialog(Test->Interval(), result);
  if (accepted) Test->SetInterval(result);
}

}  // namespace vantorel
