// vantorel-screenshot OUT.png [PROGRAM.cfa]: draws the main window into a PNG file, without a
// display: the console shown and, when given, a test program loaded in edit mode.

#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "app/zelkovar_.h"
#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: vantorel-screenshot OUT.png [PROGRAM.cfa]\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));

  vantorel::TScriptedDialogs dialogs;
  vantorel::TZelkovarform window(dialogs);
  if (argc == 3) {
    vantorel::TCFAFile file(dialogs);
    file.Grid = window.StrGr.get();
    if (!file.LoadFromFile(argv[2])) {
      std::fprintf(stderr, "vantorel-screenshot: cannot load %s\n", argv[2]);
      return 1;
    }
    window.SetModeCommands(true);
    window.SetFileCaption(argv[2]);
  }
  window.StyleShowConsolClick();
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vantorel-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
