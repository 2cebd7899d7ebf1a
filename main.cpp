// Program entry: no arguments are read.

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/zelkovar_.h"
#include "platform/qt/QtDialogs.h"

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorel"));

  // Standard buttons and dialogs in Russian, like every text of the program.
  QTranslator qtTranslation;
  if (qtTranslation.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslation);
  }

  vantorel::TQtDialogs dialogs;
  vantorel::TZelkovarform window(dialogs);
  window.show();
  return QApplication::exec();
}
