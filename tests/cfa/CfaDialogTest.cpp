#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "tests/cfa/CfaFixture.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

const std::string kFilter = "Confa Files (*.cfa)|*.cfa|Cd files (*.cd)|*.cd|All files (*.*)|*.*";
const std::string kProgram =
    "<head korpus=\"DIP4\" pincount=\"4\" name=\"loaded\">\r\n<confa1 mask=\"1,1,0,0\">\r\n"
    "<id1 type=\"infa\" bits=\"0,1,1,x\">\r\n";

// CurrentFile keeps paths with ASCII capitals lowered; temporary directories may hold some.
std::string Lowered(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A fixture with a modified 2-pin program named "old.cfa" and a directory of files.
struct DialogFixture : CfaFixture {
  std::string dir = MakeTempDir("dialogs");
  DialogFixture() {
    file.InitialDir = dir;
    grid.InitProgram(2);
    grid.PackageName = "old";
    grid.CurrentFile.SetFullName("old.cfa");
    grid.SetModified(true);
  }
};

TEST(CfaOpenDialog, LoadsTheChosenFileKeepingItsCaseOnDisk) {
  DialogFixture f;
  std::filesystem::create_directory(f.dir + "Lab");
  WriteBytes(f.dir + "Lab/Nand.CFA", kProgram);
  f.dialogs.ReplyFile(f.dir + "Lab/Nand.CFA");
  EXPECT_TRUE(f.file.OpenWithDialog());

  ASSERT_EQ(f.dialogs.Calls().size(), 1u);
  const auto &request = f.dialogs.Calls()[0].request;
  EXPECT_EQ(request.title, "Выберите файл конфигурации");
  EXPECT_EQ(request.filter, kFilter);
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(request.initialDir, f.dir);

  EXPECT_EQ(f.grid.Description, "loaded");
  EXPECT_FALSE(f.grid.Modified);
  EXPECT_EQ(f.grid.CurrentFile.FullName(), Lowered(f.dir + "lab/nand.cfa"));

  // The next save proposes the file as it is named on disk and writes it there.
  f.dialogs.ReplyFile(f.dir + "Lab/Nand.CFA");
  EXPECT_TRUE(f.file.SaveWithDialog());
  EXPECT_EQ(f.dialogs.Calls()[1].request.fileName, f.dir + "Lab/Nand.CFA");
  EXPECT_FALSE(std::filesystem::exists(f.dir + "lab"));
  EXPECT_EQ(ReadBytes(f.dir + "Lab/Nand.CFA"), f.file.ProgramText());
}

// Open attempts that must leave the program, its name and its modified mark as they were.
struct FailedOpenRow {
  std::string what;
  std::optional<std::string> chosen;  // relative to the directory; nothing = cancelled
  std::string fileText;               // written to the chosen name when not empty
  std::vector<std::string> shown;
};

// One step of one pin, and as many id tags after it as the program may have lines in all.
std::string OneLineTooMany() {
  std::string text =
      "<head korpus=\"K\" pincount=\"1\">\r\n<confa1 mask=\"0\">\r\n"
      "<id1 type=\"infa\" bits=\"0\">\r\n";
  for (int id = 2; id <= kMaxProgramLines; ++id) {
    text += "<id" + std::to_string(id) + " type=\"infa\">\r\n";
  }
  return text;
}

TEST(CfaOpenDialog, FailedOpenChangesNothing) {
  const std::vector<FailedOpenRow> rows = {
      {"cancelled", std::nullopt, "", {}},
      {"a .cd file is never read", "prog.cd", kProgram, {}},
      {"an unknown extension", "prog.txt", kProgram, {}},
      {"a refused file",
       "bad.cfa",
       "<names caption=\"a\">\r\n",
       {"Файл CFA. Не найден тег заголовка!"}},
      {"a program above the bounds",
       "big.cfa",
       OneLineTooMany(),
       {"Файл CFA. Программа слишком велика (выводов: 1, строк: 50001); допускается не более "
        "50000 строк и 2000000 ячеек (выводы × строки)!"}},
  };
  for (const auto &row : rows) {
    DialogFixture f;
    if (row.chosen && !row.fileText.empty()) WriteBytes(f.dir + *row.chosen, row.fileText);
    f.dialogs.ReplyFile(row.chosen ? std::optional<std::string>(f.dir + *row.chosen)
                                   : std::nullopt);
    EXPECT_FALSE(f.file.OpenWithDialog()) << row.what;
    EXPECT_EQ(f.Shown(), row.shown) << row.what;
    EXPECT_EQ(f.grid.CurrentFile.FullName(), "old.cfa") << row.what;
    EXPECT_EQ(f.grid.PackageName, "old") << row.what;
    EXPECT_TRUE(f.grid.Modified) << row.what;
  }
}

TEST(CfaOpenDialog, MissingFileIsReportedAndTheNameKept) {
  DialogFixture f;
  f.grid.CurrentFile = TNameFile{};  // a new program has no name yet: it must stay without one
  f.dialogs.ReplyFile(f.dir + "typed.cfa");
  EXPECT_FALSE(f.file.OpenWithDialog());
  EXPECT_EQ(f.Shown(), std::vector<std::string>{f.dir + "typed.cfa: No such file or directory"});
  EXPECT_EQ(f.grid.CurrentFile.FullName(), ".");
  EXPECT_EQ(f.grid.CurrentFile.BaseName, "");
}

struct SaveRow {
  std::string what;
  std::optional<std::string> chosen;  // relative to the directory
  bool saved;
  std::string written;   // file expected afterwards, relative; empty: none
  std::string fullName;  // CurrentFile afterwards when saved, relative
};

TEST(CfaSaveDialog, NamesExtensionsAndFailures) {
  const std::vector<SaveRow> rows = {
      {"plain name", "prog.cfa", true, "prog.cfa", "prog.cfa"},
      {"no extension gets .cfa", "Prog", true, "Prog.cfa", "prog.cfa"},
      {"name ending in a dot", "prog.", true, "prog.cfa", "prog.cfa"},
      {"capital extension", "PROG.CFA", true, "PROG.CFA", "prog.cfa"},
      {"a .cd name writes nothing", "prog.cd", false, "", ""},
      {"cancelled", std::nullopt, false, "", ""},
      {"missing directory", "nodir/prog.cfa", false, "", ""},
  };
  for (const auto &row : rows) {
    DialogFixture f;
    f.dialogs.ReplyFile(row.chosen ? std::optional<std::string>(f.dir + *row.chosen)
                                   : std::nullopt);
    EXPECT_EQ(f.file.SaveWithDialog(), row.saved) << row.what;
    const auto &request = f.dialogs.Calls().at(0).request;
    EXPECT_EQ(f.dialogs.Calls()[0].text, "Выберите файл конфигурации для сохранения");
    EXPECT_EQ(request.filter, kFilter);
    EXPECT_EQ(request.initialDir, f.dir);
    EXPECT_EQ(request.fileName, "old.cfa");

    std::size_t files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(f.dir)) ++files;
    if (row.saved) {
      EXPECT_EQ(files, 1u) << row.what;
      EXPECT_EQ(ReadBytes(f.dir + row.written), f.file.ProgramText()) << row.what;
      EXPECT_EQ(f.grid.CurrentFile.FullName(), Lowered(f.dir + row.fullName)) << row.what;
      EXPECT_FALSE(f.grid.Modified) << row.what;
    } else {
      EXPECT_EQ(files, 0u) << row.what;
      EXPECT_EQ(f.grid.CurrentFile.FullName(), "old.cfa") << row.what;
      EXPECT_TRUE(f.grid.Modified) << row.what;
    }
  }
}

}  // namespace
}  // namespace vantorel::test
