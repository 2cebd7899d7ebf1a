// The window's key handlers, the commands that hand a character to the grid, Edit pin names.

#include <QKeyEvent>
#include <QMenuBar>
#include <array>

#include "app/zelkovar_.h"
#include "device/DeviceZelkovarUnit.h"
#include "device/DeviceZelkovarUnitRunner.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/qt/KeyMapping.h"

namespace vantorel {
namespace {

using Item = QAction *TZelkovarform::*;
using Z = TZelkovarform;

constexpr unsigned char kCtrlN = 0x0E;
constexpr unsigned char kCtrlO = 0x0F;
constexpr unsigned char kCtrlS = 0x13;
constexpr unsigned char kCtrlQ = 0x11;

// One row of the grid hook's table: the characters (code page 1251) that click item.
struct THookKey {
  std::array<unsigned char, 4> keys;
  Item item;
  // Consumed whatever the item's state; else only when the item is enabled (and clicked).
  bool alwaysConsumed;
  // A letter or bracket: it belongs to the text while pin names are edited.
  bool typedInNames;
};

// In the order the hook tests them. The Ctrl keys are given once; the zero bytes never match a
// key the hook still has to handle.
const std::array<THookKey, 10> kHookKeys = {{
    {{kCtrlN, 0, 0, 0}, &Z::FileCreate, true, false},
    {{kCtrlO, 0, 0, 0}, &Z::FileOpen, true, false},
    {{kCtrlS, 0, 0, 0}, &Z::FileSave, true, false},
    {{kCtrlQ, 0, 0, 0}, &Z::ExitProgram, true, false},
    {{'E', 'e', 0xD3, 0xF3}, &Z::RejimEdit, false, true},        // У у
    {{'T', 't', 0xC5, 0xE5}, &Z::RejimTest, false, true},        // Е е
    {{'K', 'k', 0xC4, 0xE4}, &Z::StyleShowConsol, true, true},   // Д д
    {{'[', '{', 0xD5, 0xF5}, &Z::StyleShowAll, true, true},      // Х х
    {{']', '}', 0xDA, 0xFA}, &Z::StyleHideAll, true, true},      // Ъ ъ
    {{'I', 'i', 0xD8, 0xF8}, &Z::TestSetInterval, false, true},  // Ш ш
}};

bool Matches(const THookKey &row, unsigned char key) {
  for (const unsigned char candidate : row.keys) {
    if (candidate != 0 && candidate == key) return true;
  }
  return false;
}

}  // namespace

void TZelkovarform::keyPressEvent(QKeyEvent *event) {
  // The window does not preview its controls' keys: its handler runs only while none of them
  // has the focus (a key a focused control leaves unhandled still arrives here). The menu bar
  // is no such control: used by the keyboard while nothing had the focus, it keeps the focus.
  QWidget *focused = focusWidget();
  if (focused == nullptr || focused == this || focused == PMenu || !focused->isVisible()) {
    const TTypedChar typed = TypedCharOf(*event, TChordText::Nothing);
    if (typed.kind == TTypedChar::Kind::Byte) {
      unsigned char key = typed.byte;
      FormKeyPress(key);
    }
  }
  QMainWindow::keyPressEvent(event);
}

void TZelkovarform::FormKeyPress(unsigned char &key) {
  if (key == kCtrlN) {
    FileCreate->trigger();
  } else if (key == kCtrlO) {
    FileOpen->trigger();
  } else if (key == kCtrlQ) {
    ExitProgram->trigger();
  }
}

void TZelkovarform::StrGrKeyPress(unsigned char &key) {
  // A name being typed keeps its letters; only the Ctrl keys still act.
  const bool namesEdited = StrGr->NameEditing();
  for (const THookKey &row : kHookKeys) {
    if (key == 0) return;
    if (!Matches(row, key) || (namesEdited && row.typedInNames)) continue;
    QAction *item = this->*row.item;
    if (!row.alwaysConsumed && !item->isEnabled()) continue;
    key = 0;
    item->trigger();
  }
  if (key != 0 && !StrGr->EditMode && Test) Test->HandleKey(key);
}

// --- commands forwarded to the grid ---

void TZelkovarform::EditInsInfaClick() {
  StrGr->SendKey('+');
}
void TZelkovarform::EditDelInfaClick() {
  StrGr->SendKey('-');
}
void TZelkovarform::EditInsDelConfaClick() {
  StrGr->SendKey('@');
}
void TZelkovarform::EditSet1Click() {
  StrGr->SendKey('1');
}
void TZelkovarform::EditSet0Click() {
  StrGr->SendKey('0');
}
void TZelkovarform::EditSetNAClick() {
  StrGr->SendKey('x');
}
void TZelkovarform::EditResistorClick() {
  StrGr->SendKey('r');
}
void TZelkovarform::StyleSizeMinusClick() {
  StrGr->SendKey('z');
}
void TZelkovarform::StyleSizePlusClick() {
  StrGr->SendKey('a');
}
void TZelkovarform::StyleSizeDefaultClick() {
  StrGr->SendKey('q');
}

void TZelkovarform::TestClearResultClick() {
  // The reset closes the port a timed run's link holds, which would leave every later step of
  // the run unanswered; and the run would refill the cells being cleared.
  StopRunBeforeProgramChange();
  if (!StrGr->EditMode && Test) Device->ResetOutputs();
  StrGr->SendKey('c');
}

void TZelkovarform::EditNamePinsClick() {
  if (StrGr->EditMode) StrGr->SetRow(1);
  StrGr->SetCol(kPinNameColumn);
  StrGr->SetFocus();
}

}  // namespace vantorel
