// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one mapping of Qt key events onto what the program's key handlers are written against:
// virtual-key codes, the shift state and the code page 1251 character a key press types. The
// grid view and the dialogs' key routing both use it.

#include <optional>

#include "platform/DrawGrid.h"

class QInputEvent;
class QKeyEvent;

namespace vantorel {

// The virtual-key code of a key, whatever the modifiers: Backspace 8, Tab and Backtab 9,
// Enter 13, Escape 27, Space 32, Page Up 33, Page Down 34, End 35, Home 36, Left/Up/Right/Down
// 37-40, Insert 45, Delete 46, '0'-'9' for the digit keys, 'A'-'Z' for the letter keys and
// 0x70-0x7B for F1-F12. Nothing for any other key (modifiers alone, punctuation, ...).
std::optional<unsigned short> VirtualKeyOf(const QKeyEvent &event);

// The event's Shift, Alt and Ctrl as grid shift-state bits (Meta is not one of them).
TShiftState ShiftStateOf(const QInputEvent &event);

// The character a key press types.
struct TTypedChar {
  enum class Kind {
    None,     // the key types nothing (arrows, Delete, Tab, modifiers ...)
    Byte,     // `byte` is the code page 1251 character
    Dropped,  // text that must reach no control: a character code page 1251 cannot hold, Alt
              // with a key (a menu key there, it types nothing), or a chord's text that
              // TChordText::Nothing refuses
  };
  Kind kind = Kind::None;
  unsigned char byte = 0;

  friend bool operator==(const TTypedChar &, const TTypedChar &) = default;
};

// What Ctrl (without Alt) or Meta with a key other than a letter types, when its text is a
// character.
enum class TChordText {
  Kept,     // that character, as for any key: the control's filter sees it (dialogs)
  Nothing,  // nothing, Dropped: a shortcut chord never becomes data (the grid)
};

// Backspace types 8, Enter 13, Escape 27 and Ctrl+A ... Ctrl+Z (without Alt) the control
// characters 1 ... 26 whatever the layout's text says, so the clipboard keys reach the filters
// as characters. Tab and Backtab type nothing: they only move the focus. Other keys type the
// first character of their text, nothing when it is empty or a control character; Alt without
// Ctrl drops that text (Ctrl with Alt is AltGr, which types it); a character code page 1251
// cannot hold is dropped. Chords with other keys follow `chords`.
TTypedChar TypedCharOf(const QKeyEvent &event, TChordText chords);

}  // namespace vantorel
