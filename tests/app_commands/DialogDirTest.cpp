// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's open and save dialogs start: the program's directory when the user may
// write there, else the directory last used (remembered between runs), else home.

#include <QDir>
#include <QSettings>
#include <filesystem>

#include "tests/app_commands/WindowFixture.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

using Kind = TScriptedDialogs::Kind;

struct DialogDirTest : WindowFixture {
  // A program directory no file can be made in, as where the program is installed.
  const std::string installed = PrivateDir() + "not-a-directory/";

  void SetUp() override {
    QSettings(QStringLiteral("vantorel"), QStringLiteral("vantorel")).clear();  // a first run
    WindowFixture::SetUp();
  }

  // The directory the last file dialog of `kind` started in.
  std::string StartedIn(Kind kind) const {
    for (auto call = dialogs.Calls().rbegin(); call != dialogs.Calls().rend(); ++call) {
      if (call->kind == kind) return call->request.initialDir;
    }
    ADD_FAILURE() << "no such dialog";
    return {};
  }
  void SaveTo(const std::string &path) {
    dialogs.ReplyFile(path);
    window.FileSave->trigger();
    ASSERT_TRUE(std::filesystem::exists(path));
  }
  void CancelledOpen(TZelkovarform &target) {
    dialogs.ReplyFile(std::nullopt);
    target.FileOpen->trigger();
  }
};

TEST_F(DialogDirTest, AWritableProgramDirectoryIsWhereTheDialogsStart) {
  window.HomeDir = MakeTempDir("copied");
  NewProgram(4, "lab.cfa");
  SaveTo(MakeTempDir("elsewhere") + "lab.cfa");
  EXPECT_EQ(StartedIn(Kind::SaveFile), window.HomeDir);
  CancelledOpen(window);
  EXPECT_EQ(StartedIn(Kind::OpenFile), window.HomeDir) << "even after a save elsewhere";
}

TEST_F(DialogDirTest, OtherwiseHomeAtFirstThenTheDirectoryLastUsedAlsoInTheNextRun) {
  window.HomeDir = installed;
  CancelledOpen(window);
  EXPECT_EQ(StartedIn(Kind::OpenFile), QDir::homePath().toStdString() + "/");

  NewProgram(4, "lab.cfa");
  const std::string work = MakeTempDir("work");
  SaveTo(work + "Lab.cfa");
  CancelledOpen(window);
  EXPECT_EQ(StartedIn(Kind::OpenFile), work);

  dialogs.ReplyFile(VANTOREL_SOURCE_DIR "/data/examples/nand-test.cfa");
  window.FileOpen->trigger();
  ASSERT_FALSE(window.StrGr->Modified);
  CancelledOpen(window);
  EXPECT_EQ(StartedIn(Kind::OpenFile), VANTOREL_SOURCE_DIR "/data/examples/")
      << "an opened file's directory is used as well";

  // The next run of the program.
  TZelkovarform next(dialogs);
  next.HomeDir = installed;
  CancelledOpen(next);
  EXPECT_EQ(StartedIn(Kind::OpenFile), VANTOREL_SOURCE_DIR "/data/examples/");
  EXPECT_TRUE(std::filesystem::exists(PrivateDir() + "config/vantorel/vantorel.conf"))
      << "remembered in the configuration directory";
}

TEST_F(DialogDirTest, NewsProposedNameIsSavedWhereTheDialogsStart) {
  window.HomeDir = installed;
  const std::string work = MakeTempDir("work");
  NewProgram(4, "first.cfa");
  SaveTo(work + "first.cfa");
  NewProgram(4, "Lab2.cfa");
  dialogs.ReplyFile(std::nullopt);
  window.FileSave->trigger();
  const TFileDialogRequest &request = dialogs.Calls().back().request;
  EXPECT_EQ(request.initialDir, work);
  EXPECT_EQ(request.fileName, "lab2.cfa");
}

}  // namespace
}  // namespace vantorel::test
