// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <optional>
#include <ostream>
#include <string>

#include "platform/qt/KeyMapping.h"

namespace vantorel {

void PrintTo(const TTypedChar &typed, std::ostream *out) {
  switch (typed.kind) {
    case TTypedChar::Kind::None:
      *out << "None";
      return;
    case TTypedChar::Kind::Dropped:
      *out << "Dropped";
      return;
    case TTypedChar::Kind::Byte:
      *out << "Byte " << static_cast<int>(typed.byte);
      return;
  }
}

namespace {

using Kind = TTypedChar::Kind;
constexpr TTypedChar kNone{};
constexpr TTypedChar kDropped{Kind::Dropped, 0};
constexpr TTypedChar Byte(unsigned char byte) {
  return {Kind::Byte, byte};
}

struct KeyRow {
  const char *name;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char *utf8Text;
  std::optional<unsigned short> virtualKey;
  TShiftState shift;
  TTypedChar typedInGrid;    // TChordText::Nothing
  TTypedChar typedInDialog;  // TChordText::Kept
};

void PrintTo(const KeyRow &row, std::ostream *out) {
  *out << row.name;
}

class KeyMappingTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(KeyMappingTest, MapsTheKeyTheShiftStateAndTheTypedCharacter) {
  const KeyRow &row = GetParam();
  const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, QString::fromUtf8(row.utf8Text));
  EXPECT_EQ(VirtualKeyOf(event), row.virtualKey);
  EXPECT_EQ(ShiftStateOf(event), row.shift);
  EXPECT_EQ(TypedCharOf(event, TChordText::Nothing), row.typedInGrid);
  EXPECT_EQ(TypedCharOf(event, TChordText::Kept), row.typedInDialog);
}

constexpr Qt::KeyboardModifiers kNoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
const Qt::KeyboardModifiers kAltGr = Qt::ControlModifier | Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMappingTest,
    ::testing::Values(
        // Letters and digits: their capital ASCII code, their text as code page 1251.
        KeyRow{"Letter", Qt::Key_A, kNoMods, "a", 'A', 0, Byte('a'), Byte('a')},
        KeyRow{"ShiftLetter", Qt::Key_A, kShift, "A", 'A', ssShift, Byte('A'), Byte('A')},
        KeyRow{"Digit", Qt::Key_5, kNoMods, "5", '5', 0, Byte('5'), Byte('5')},
        KeyRow{"CyrillicOnLatinKey", Qt::Key_A, kNoMods, "ф", 'A', 0, Byte(0xF4), Byte(0xF4)},
        KeyRow{"CyrillicKey", 0x0424, kShift, "Ф", std::nullopt, ssShift, Byte(0xD4), Byte(0xD4)},
        KeyRow{"CyrillicYo", Qt::Key_QuoteLeft, kShift, "Ё", std::nullopt, ssShift, Byte(0xA8),
               Byte(0xA8)},
        KeyRow{"Comma", Qt::Key_Comma, kNoMods, ",", std::nullopt, 0, Byte(','), Byte(',')},
        KeyRow{"Space", Qt::Key_Space, kNoMods, " ", 0x20, 0, Byte(' '), Byte(' ')},
        // Characters code page 1251 cannot hold never reach a filter.
        KeyRow{"ForeignLetter", Qt::Key_Adiaeresis, kNoMods, "ä", std::nullopt, 0, kDropped,
               kDropped},
        KeyRow{"ForeignOnLetterKey", Qt::Key_L, kNoMods, "λ", 'L', 0, kDropped, kDropped},
        // Control keys: fixed characters whatever the text.
        KeyRow{"Backspace", Qt::Key_Backspace, kNoMods, "\b", vkBack, 0, Byte(8), Byte(8)},
        KeyRow{"Enter", Qt::Key_Return, kNoMods, "\r", vkReturn, 0, Byte(13), Byte(13)},
        KeyRow{"KeypadEnter", Qt::Key_Enter, kNoMods, "", vkReturn, 0, Byte(13), Byte(13)},
        KeyRow{"Escape", Qt::Key_Escape, kNoMods, "\x1b", vkEscape, 0, Byte(27), Byte(27)},
        KeyRow{"Tab", Qt::Key_Tab, kNoMods, "\t", vkTab, 0, kNone, kNone},
        KeyRow{"Backtab", Qt::Key_Backtab, kShift, "", vkTab, ssShift, kNone, kNone},
        KeyRow{"Delete", Qt::Key_Delete, kNoMods, "\x7f", vkDelete, 0, kNone, kNone},
        KeyRow{"Insert", Qt::Key_Insert, kNoMods, "", 0x2D, 0, kNone, kNone},
        // Movement and function keys type nothing.
        KeyRow{"PageUp", Qt::Key_PageUp, kNoMods, "", vkPrior, 0, kNone, kNone},
        KeyRow{"PageDown", Qt::Key_PageDown, kNoMods, "", vkNext, 0, kNone, kNone},
        KeyRow{"End", Qt::Key_End, kNoMods, "", vkEnd, 0, kNone, kNone},
        KeyRow{"CtrlHome", Qt::Key_Home, kCtrl, "", vkHome, ssCtrl, kNone, kNone},
        KeyRow{"Left", Qt::Key_Left, kNoMods, "", vkLeft, 0, kNone, kNone},
        KeyRow{"Up", Qt::Key_Up, kNoMods, "", vkUp, 0, kNone, kNone},
        KeyRow{"ShiftRight", Qt::Key_Right, kShift, "", vkRight, ssShift, kNone, kNone},
        KeyRow{"Down", Qt::Key_Down, kNoMods, "", vkDown, 0, kNone, kNone},
        KeyRow{"F1", Qt::Key_F1, kNoMods, "", 0x70, 0, kNone, kNone},
        KeyRow{"F2", Qt::Key_F2, kNoMods, "", vkF2, 0, kNone, kNone},
        KeyRow{"F12", Qt::Key_F12, kNoMods, "", 0x7B, 0, kNone, kNone},
        KeyRow{"F13HasNoCode", Qt::Key_F13, kNoMods, "", std::nullopt, 0, kNone, kNone},
        KeyRow{"ShiftAlone", Qt::Key_Shift, kShift, "", std::nullopt, ssShift, kNone, kNone},
        // Ctrl+letter is its control character from the key, whatever the text says.
        KeyRow{"CtrlA", Qt::Key_A, kCtrl, "\x01", 'A', ssCtrl, Byte(1), Byte(1)},
        KeyRow{"CtrlZWithoutText", Qt::Key_Z, kCtrl, "", 'Z', ssCtrl, Byte(26), Byte(26)},
        KeyRow{"CtrlVWithLetterText", Qt::Key_V, kCtrl, "v", 'V', ssCtrl, Byte(22), Byte(22)},
        KeyRow{"CtrlShiftC", Qt::Key_C, kCtrlShift, "C", 'C', ssCtrl | ssShift, Byte(3), Byte(3)},
        // Other chords: nothing in the grid, their text in a dialog.
        KeyRow{"CtrlDigit", Qt::Key_1, kCtrl, "1", '1', ssCtrl, kDropped, Byte('1')},
        KeyRow{"MetaLetter", Qt::Key_T, kMeta, "t", 'T', 0, kDropped, Byte('t')},
        KeyRow{"CtrlDeleteTypesNothing", Qt::Key_Delete, kCtrl, "\x7f", vkDelete, ssCtrl, kNone,
               kNone},
        KeyRow{"CtrlLeftWithoutText", Qt::Key_Left, kCtrl, "", vkLeft, ssCtrl, kNone, kNone},
        // Alt without Ctrl drops its text; Ctrl with Alt is AltGr and types it.
        KeyRow{"AltLetter", Qt::Key_T, kAlt, "t", 'T', ssAlt, kDropped, kDropped},
        KeyRow{"AltComma", Qt::Key_Comma, kAlt, ",", std::nullopt, ssAlt, kDropped, kDropped},
        KeyRow{"AltF4", Qt::Key_F4, kAlt, "", 0x73, ssAlt, kNone, kNone},
        KeyRow{"AltGrAt", Qt::Key_Q, kAltGr, "@", 'Q', ssCtrl | ssAlt, Byte('@'), Byte('@')},
        KeyRow{"AltGrForeign", Qt::Key_E, kAltGr, "€", 'E', ssCtrl | ssAlt, Byte(0x88), Byte(0x88)},
        KeyRow{"AltGrForeignOutside", Qt::Key_O, kAltGr, "ø", 'O', ssCtrl | ssAlt, kDropped,
               kDropped}),
    [](const auto &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vantorel
