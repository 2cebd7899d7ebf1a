// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: `vantorel [FILE.cfa]`, `--help`, `--version`.

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "app/Version.h"
#include "app/zelkovar_.h"
#include "platform/qt/QtDialogs.h"

// Checks the command line, then builds the main window and runs the Qt event loop, whose exit code
// becomes the program's. Two or more files end the run with code 2 before a window exists. The
// translator goes in before the window, so texts looked up during its construction are already
// translated.
int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));

  QCommandLineParser arguments;
  arguments.setApplicationDescription(
      QStringLiteral("Test programs for digital chips on a pin-driver tester."));
  arguments.addHelpOption();
  arguments.addVersionOption();
  arguments.addPositionalArgument(QStringLiteral("file"),
                                  QStringLiteral("A test program (.cfa) to open at start."),
                                  QStringLiteral("[FILE.cfa]"));
  arguments.process(application);  // --help, --version and unknown options end here
  const QStringList files = arguments.positionalArguments();
  if (files.size() > 1) {
    std::fputs("vantorel: at most one file may be opened\n", stderr);
    return 2;
  }

  // Standard buttons and dialogs in Russian, like every text of the program.
  QTranslator qtTranslation;
  // If loading fails, nothing is installed and Qt's own texts stay in English.
  if (qtTranslation.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslation);
  }

  // Declared before the window that receives it, so it is destroyed after the window.
  vantorel::TQtDialogs dialogs;
  vantorel::TZelkovarform window(dialogs);
  window.show();
  // encodeName turns the QString into the 8-bit form used for file names.
  if (!files.isEmpty()) window.OpenFileAtStart(QFile::encodeName(files.first()).toStdString());
  return QApplication::exec();
}
