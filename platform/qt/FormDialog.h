// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plumbing shared by the program's small dialogs: fixed-size forms whose key handlers see
// the virtual-key codes and code page 1251 characters of platform/qt/KeyMapping.h.

#include <QDialog>
#include <QLineEdit>
#include <functional>

#include "platform/qt/KeyMapping.h"

class QKeyEvent;

namespace vantorel {

// Routes the key presses of one control through its key-down handler and character filter:
// the key-down handler first (setting the key to 0 consumes it), then, when the key types a
// character, the filter (setting the character to 0 drops it). A consumed key or dropped
// character never reaches the control; Dropped text is dropped without asking the filter.
// Tab and Backtab always pass untouched.
class TKeyRouter : public QObject {
 public:
  using KeyDown = std::function<void(int &key)>;
  using KeyPress = std::function<void(unsigned char &key)>;
  TKeyRouter(QWidget *control, KeyDown keyDown, KeyPress keyPress);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  KeyDown keyDown_;
  KeyPress keyPress_;
};

// A fixed-size dialog placed at the centre of the screen whose buttons are neither default nor
// cancel buttons: Escape does nothing, and Enter presses only a button that has the focus.
// Closing it by its close box gives the result Cancel (QDialog::Rejected).
class TFixedDialog : public QDialog {
 public:
  TFixedDialog(QWidget *owner, int clientWidth, int clientHeight, const QString &caption);

 protected:
  // Widens every label to its whole text in the font this machine gives it (a form's widths
  // fit the font it was drawn in, which a machine may lack), and the dialog as far as a label
  // then needs, keeping the form's left margin on the right. Called once the controls stand.
  void FitLabelsToText();

  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;
};

// A one-line edit that, like the system's edits, selects its whole text when it gets the focus
// by the keyboard or by a program's focus move (AutoSelect), or never (AutoSelect off).
class TFormEdit : public QLineEdit {
 public:
  TFormEdit(QWidget *parent, bool autoSelect);

 protected:
  void focusInEvent(QFocusEvent *event) override;

 private:
  bool autoSelect_;
};

}  // namespace vantorel
