// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/FormDialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vantorel {

// ---------------------------------------------------------------------------------------------
// Keys

TKeyRouter::TKeyRouter(QWidget *control, KeyDown keyDown, KeyPress keyPress)
    : QObject(control), keyDown_(std::move(keyDown)), keyPress_(std::move(keyPress)) {
  control->installEventFilter(this);
}

bool TKeyRouter::eventFilter(QObject *, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto &keyEvent = static_cast<const QKeyEvent &>(*event);
  if (keyEvent.key() == Qt::Key_Tab || keyEvent.key() == Qt::Key_Backtab) return false;
  if (const std::optional<unsigned short> virtualKey = VirtualKeyOf(keyEvent);
      virtualKey && keyDown_) {
    int key = *virtualKey;
    keyDown_(key);
    if (key == 0) return true;
  }
  const TTypedChar typed = TypedCharOf(keyEvent, TChordText::Kept);
  switch (typed.kind) {
    case TTypedChar::Kind::None:
      return false;
    case TTypedChar::Kind::Dropped:
      return true;
    case TTypedChar::Kind::Byte:
      break;
  }
  if (!keyPress_) return false;
  unsigned char character = typed.byte;
  keyPress_(character);
  return character == 0;
}

// ---------------------------------------------------------------------------------------------
// Dialog plumbing

TFixedDialog::TFixedDialog(QWidget *owner, int clientWidth, int clientHeight,
                           const QString &caption)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFixedSize(clientWidth, clientHeight);
}

void TFixedDialog::FitLabelsToText() {
  const int margin = childrenRect().left();
  QSize client = size();
  for (QLabel *label : findChildren<QLabel *>()) {
    label->resize(label->size().expandedTo(label->sizeHint()));
    const QRect place = label->geometry();
    client = client.expandedTo(QSize(place.right() + 1 + margin, place.bottom() + 1 + margin));
  }
  setFixedSize(client);
}

void TFixedDialog::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button is pressed by Enter; nothing else is.
      if (auto *button = qobject_cast<QPushButton *>(focusWidget())) button->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TFixedDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (const QScreen *shown = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
  }
}

TFormEdit::TFormEdit(QWidget *parent, bool autoSelect)
    : QLineEdit(parent), autoSelect_(autoSelect) {}

void TFormEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      return;
    default:
      break;
  }
  if (autoSelect_) {
    selectAll();
  } else {
    deselect();
  }
}

}  // namespace vantorel
