// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/KeyMapping.h"

#include <QKeyEvent>

#include "platform/System.h"

namespace vantorel {

std::optional<unsigned short> VirtualKeyOf(const QKeyEvent &event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Backspace:
      return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vkReturn;
    case Qt::Key_Escape:
      return vkEscape;
    case Qt::Key_Space:
      return vkSpace;
    case Qt::Key_PageUp:
      return vkPrior;
    case Qt::Key_PageDown:
      return vkNext;
    case Qt::Key_End:
      return vkEnd;
    case Qt::Key_Home:
      return vkHome;
    case Qt::Key_Left:
      return vkLeft;
    case Qt::Key_Up:
      return vkUp;
    case Qt::Key_Right:
      return vkRight;
    case Qt::Key_Down:
      return vkDown;
    case Qt::Key_Insert:
      return vkInsert;
    case Qt::Key_Delete:
      return vkDelete;
    default:
      break;
  }
  // Qt's codes of digits and letters are their ASCII codes, as the virtual keys are.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned short>(key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned short>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return static_cast<unsigned short>(vkF1 + (key - Qt::Key_F1));
  }
  return std::nullopt;
}

TShiftState ShiftStateOf(const QInputEvent &event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  return shift;
}

TTypedChar TypedCharOf(const QKeyEvent &event, TChordText chords) {
  using Kind = TTypedChar::Kind;
  const int key = event.key();
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return {};
    case Qt::Key_Backspace:
      return {Kind::Byte, kBackspaceChar};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return {Kind::Byte, kEnterChar};
    case Qt::Key_Escape:
      return {Kind::Byte, kEscapeChar};
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  const bool alt = (modifiers & Qt::AltModifier) != 0;
  if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return {Kind::Byte, static_cast<unsigned char>(1 + key - Qt::Key_A)};
  }
  const QList<uint> text = event.text().toUcs4();
  // Keys such as Delete carry a control character in their text but type nothing.
  if (text.isEmpty() || text.front() < 0x20 || text.front() == 0x7F) return {};
  // A line edit would insert Alt's or Meta's text past every character filter.
  if (alt && !ctrl) return {Kind::Dropped};
  const bool chord = (ctrl && !alt) || (modifiers & Qt::MetaModifier);
  if (chord && chords == TChordText::Nothing) return {Kind::Dropped};
  const std::optional<unsigned char> byte =
      Cp1251FromCodePoint(static_cast<char32_t>(text.front()));
  if (!byte) return {Kind::Dropped};
  return {Kind::Byte, *byte};
}

}  // namespace vantorel
