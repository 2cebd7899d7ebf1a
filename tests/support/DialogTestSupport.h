// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

namespace vantorel::test {

// Runs `script` on the next modal dialog (a message box and a file dialog are dialogs too) once
// its event loop is up, waiting a few seconds at most for it to open. The script must close the
// dialog; one it leaves open (a failed assertion returns early) is reported and cancelled, so
// that the test cannot hang.
inline void WhenModal(std::function<void(QDialog &)> script) {
  auto deadline = std::make_shared<QDeadlineTimer>(5000);
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [script = std::move(script), deadline, attempt] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (deadline->hasExpired()) {
        ADD_FAILURE() << "no modal dialog opened";
        *attempt = nullptr;  // ends the cycle of the lambda holding itself
      } else {
        QTimer::singleShot(10, *attempt);
      }
      return;
    }
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    script(*dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the script left the dialog open";
      dialog->reject();
    }
    *attempt = nullptr;
  };
  QTimer::singleShot(0, *attempt);
}

// A key pressed and released on the widget that has the keyboard focus.
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(static_cast<QWidget *>(nullptr), key, modifiers);
}

// Types every character of `text` into the widget that has the focus, as the keyboard would
// (any script, Cyrillic included).
inline void Type(const QString &text) {
  for (const QChar ch : text) {
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const int key = ch.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &release);
  }
}

// Shows a dialog without a modal loop and waits until it has the keyboard.
inline void ShowActive(QDialog &dialog) {
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

}  // namespace vantorel::test
