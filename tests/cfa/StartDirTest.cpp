// SPDX-License-Identifier: GPL-3.0-or-later
// Where the open and save dialogs start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/CFAFileUnitStartDir.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

TEST(StartDirTest, ProgramDirectoryWhenWritableElseLastUsedElseHome) {
  struct Case {
    const char *name;
    TStartDirChoice choice;
    std::string expected;
  };
  const Case cases[] = {
      {"a copied folder",
       {"/lab/vantorel/", true, "/students/s/labs/", "/students/s/"},
       "/lab/vantorel/"},
      {"a copied folder, nothing used yet",
       {"/lab/vantorel/", true, "", "/students/s/"},
       "/lab/vantorel/"},
      {"installed, a directory used before",
       {"/installed/bin/", false, "/students/s/labs/", "/students/s/"},
       "/students/s/labs/"},
      {"installed, first run", {"/installed/bin/", false, "", "/students/s/"}, "/students/s/"},
      {"directories without their separator",
       {"/installed/bin", false, "/students/s/labs", "/students/s"},
       "/students/s/labs/"},
      {"home without its separator", {"/installed/bin", false, "", "/students/s"}, "/students/s/"},
      {"a build or a copied folder with its examples",
       {"/lab/vantorel", true, "/students/s/labs/", "/students/s/", true},
       "/lab/vantorel/examples/"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StartDirOf(c.choice), c.expected) << c.name;
  }
}

TEST(StartDirTest, LookUpSeesWhetherTheProgramDirectoryTakesFilesAndDropsAVanishedLastDir) {
  const std::string writable = MakeTempDir("program");
  const std::string used = MakeTempDir("used");
  const std::string gone = PrivateDir() + "no-such-dir/";

  TStartDirChoice choice = LookUpStartDirChoice(writable, used, "/students/s/");
  EXPECT_TRUE(choice.programDirWritable);
  EXPECT_EQ(choice.lastUsedDir, used);
  EXPECT_EQ(choice.homeDir, "/students/s/");

  EXPECT_FALSE(choice.examplesDirWritable) << "no examples folder";
  std::filesystem::create_directory(writable + "examples");
  EXPECT_EQ(StartDirOf(LookUpStartDirChoice(writable, used, "/students/s/")),
            writable + "examples/");

  choice = LookUpStartDirChoice(gone, gone, "/students/s/");
  EXPECT_FALSE(choice.programDirWritable) << "no directory takes no files";
  EXPECT_EQ(choice.lastUsedDir, "") << "a directory removed since is no start";
  EXPECT_EQ(StartDirOf(choice), "/students/s/");
}

TEST(StartDirTest, DirectoryOfAFile) {
  EXPECT_EQ(DirectoryOfFile("/students/s/labs/7400.cfa"), "/students/s/labs/");
  EXPECT_EQ(DirectoryOfFile("/7400.cfa"), "/");
  EXPECT_EQ(DirectoryOfFile("7400.cfa"), "");
}

}  // namespace
}  // namespace vantorel::test
