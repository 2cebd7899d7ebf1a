// vantorel-screenshot OUT.png: draws the main window as a user first sees it, with the
// console shown, into a PNG file. Runs without a display.

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "app/zelkovar_.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel-screenshot OUT.png\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));

  vantorel::TScriptedDialogs dialogs;
  vantorel::TZelkovarform window(dialogs);
  window.StyleShowConsolClick();
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vantorel-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
