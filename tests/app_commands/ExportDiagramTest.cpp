// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QMenu>
#include <QSvgRenderer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app_commands/WindowFixture.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

using Kind = TScriptedDialogs::Kind;

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ExportDiagramTest : WindowFixture {};

TEST_F(ExportDiagramTest, TheFileMenuExportsTheProgramOnceThereIsOne) {
  ASSERT_TRUE(window.Mfile->actions().contains(window.FileExportDiagram));
  EXPECT_EQ(window.FileExportDiagram->text().toStdString(), "Экспорт временной диаграммы…");
  EXPECT_FALSE(window.FileExportDiagram->isEnabled());
  NewProgram();
  EXPECT_TRUE(window.FileExportDiagram->isEnabled());

  window.StrGr->GetCell(3, 1)->SetExpected(Level1);
  window.StrGr->GetCell(3, 1)->Result = Level0;
  const std::string dir = MakeTempDir("export");
  dialogs.ReplyFile(dir + "Diagram");  // no extension: SVG
  window.FileExportDiagram->trigger();

  ASSERT_EQ(DialogKinds(), (std::vector<Kind>{Kind::SaveFile}));
  const TFileDialogRequest &request = dialogs.Calls()[0].request;
  EXPECT_EQ(request.title, "Экспорт временной диаграммы");
  EXPECT_EQ(request.filter, "Рисунок SVG (*.svg)|*.svg|Рисунок PNG (*.png)|*.png");
  EXPECT_EQ(request.fileName, "ki21_petrov.svg");
  EXPECT_EQ(request.initialDir, window.HomeDir);
  QSvgRenderer renderer(QString::fromStdString(dir + "Diagram.svg"));
  EXPECT_TRUE(renderer.isValid());
  EXPECT_TRUE(
      ConsoleHasLineEndingWith("Временная диаграмма записана в файл " + dir + "Diagram.svg"));
  EXPECT_FALSE(window.StrGr->Modified) << "an export changes nothing in the program";
}

TEST_F(ExportDiagramTest, AnotherFileIsReplacedOnlyWhenTheUserSaysSo) {
  NewProgram();
  const std::string dir = MakeTempDir("replace");
  const std::string path = dir + "d.png";
  std::ofstream(path) << "old";

  dialogs.ReplyFile(path);
  dialogs.ReplyButton(TModalResult::No);
  window.FileExportDiagram->trigger();
  ASSERT_EQ(DialogKinds(), (std::vector<Kind>{Kind::SaveFile, Kind::MessageDlg}));
  EXPECT_EQ(dialogs.Calls()[1].text, "Файл \"d.png\" уже существует. Заменить его?");
  EXPECT_EQ(dialogs.Calls()[1].defaultButton, TMsgDlgBtn::No);
  EXPECT_EQ(ReadFile(path), "old");

  dialogs.ReplyFile(path);
  dialogs.ReplyButton(TModalResult::Yes);
  window.FileExportDiagram->trigger();
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
  EXPECT_TRUE(dialogs.AllRepliesUsed());
}

TEST_F(ExportDiagramTest, AFailedWriteShowsTheSystemsWords) {
  NewProgram();
  const std::string path = MakeTempDir("fail") + "missing/d.svg";
  dialogs.ReplyFile(path);
  window.FileExportDiagram->trigger();
  ASSERT_EQ(DialogKinds(), (std::vector<Kind>{Kind::SaveFile, Kind::ShowMessage}));
  EXPECT_EQ(dialogs.Calls()[1].text, path + ": No such file or directory");
  EXPECT_FALSE(ConsoleHasLineEndingWith(path));

  // Cancelled: nothing more.
  dialogs.ClearCalls();
  dialogs.ReplyFile(std::nullopt);
  window.FileExportDiagram->trigger();
  EXPECT_EQ(DialogKinds(), (std::vector<Kind>{Kind::SaveFile}));
}

}  // namespace
}  // namespace vantorel::test
