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
      {"a copied folder", {"/opt/lab/", true, "/home/s/work/", "/home/s/"}, "/opt/lab/"},
      {"a copied folder, nothing used yet", {"/opt/lab/", true, "", "/home/s/"}, "/opt/lab/"},
      {"installed, a directory used before",
       {"/usr/bin/", false, "/home/s/work/", "/home/s/"},
       "/home/s/work/"},
      {"installed, first run", {"/usr/bin/", false, "", "/home/s/"}, "/home/s/"},
      {"directories without their separator",
       {"/usr/bin", false, "/home/s/work", "/home/s"},
       "/home/s/work/"},
      {"home without its separator", {"/usr/bin", false, "", "/home/s"}, "/home/s/"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(StartDirOf(c.choice), c.expected) << c.name;
  }
}

TEST(StartDirTest, LookUpSeesWhetherTheProgramDirectoryTakesFilesAndDropsAVanishedLastDir) {
  const std::string writable = MakeTempDir("program");
  const std::string used = MakeTempDir("used");
  const std::string gone = PrivateDir() + "no-such-dir/";

  TStartDirChoice choice = LookUpStartDirChoice(writable, used, "/home/s/");
  EXPECT_TRUE(choice.programDirWritable);
  EXPECT_EQ(choice.lastUsedDir, used);
  EXPECT_EQ(choice.homeDir, "/home/s/");

  choice = LookUpStartDirChoice(gone, gone, "/home/s/");
  EXPECT_FALSE(choice.programDirWritable) << "no directory takes no files";
  EXPECT_EQ(choice.lastUsedDir, "") << "a directory removed since is no start";
  EXPECT_EQ(StartDirOf(choice), "/home/s/");
}

TEST(StartDirTest, DirectoryOfAFile) {
  EXPECT_EQ(DirectoryOfFile("/home/s/work/7400.cfa"), "/home/s/work/");
  EXPECT_EQ(DirectoryOfFile("/7400.cfa"), "/");
  EXPECT_EQ(DirectoryOfFile("7400.cfa"), "");
}

}  // namespace
}  // namespace vantorel::test
