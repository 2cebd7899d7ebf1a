// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/OrbelUnitNameFile.h"
#include "tests/support/Printable.h"

namespace vantorel {
namespace {

struct NameCase {
  const char *path;
  const char *dir;
  const char *base;
  const char *ext;
  const char *full;
};

void PrintTo(const NameCase &c, std::ostream *out) {
  *out << test::Printable(c.path);
}

class NameFileTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameFileTest, SplitsAndJoins) {
  const NameCase &c = GetParam();
  TNameFile name;
  name.SetFullName(c.path);
  EXPECT_EQ(name.Dir, c.dir);
  EXPECT_EQ(name.BaseName, c.base);
  EXPECT_EQ(name.Ext, c.ext);
  EXPECT_EQ(name.FullName(), c.full);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NameFileTest,
    ::testing::Values(
        NameCase{"/home/Lab/NAND.CFA", "/home/lab/", "nand", "cfa", "/home/lab/nand.cfa"},
        NameCase{"Chip.cfa", "", "chip", "cfa", "chip.cfa"},
        NameCase{"/tmp/my.chip.cfa", "/tmp/", "my.chip", "cfa", "/tmp/my.chip.cfa"},
        // The last part has no dot: everything stays in the base name.
        NameCase{"/home/v1.2/Test", "", "/home/v1.2/test", "", "/home/v1.2/test."},
        NameCase{"", "", "", "", "."},
        NameCase{"  \t/tmp/a.cfa \r\n", "/tmp/", "a", "cfa", "/tmp/a.cfa"},
        // A backslash separates as well; Cyrillic letters keep their case.
        NameCase{"C:\\Lab\\Тест.CFA", "c:\\lab\\", "Тест", "cfa", "c:\\lab\\Тест.cfa"},
        NameCase{"/tmp/name.", "/tmp/", "name", "", "/tmp/name."},
        NameCase{"/tmp/.cfa", "/tmp/", "", "cfa", "/tmp/.cfa"}));

TEST(NameFileTest, SettingAnExtensionAfterASplitWithoutDot) {
  TNameFile name;
  name.SetFullName("/home/v1.2/test");
  name.Ext = "cfa";
  EXPECT_EQ(name.FullName(), "/home/v1.2/test.cfa");
}

TEST(NameFileTest, NewObjectAndResetByEmptyPath) {
  TNameFile name;
  EXPECT_EQ(name.FullName(), ".");
  name.SetFullName("/a/b.cfa");
  name.SetFullName("");
  EXPECT_EQ(name.Dir, "");
  EXPECT_EQ(name.BaseName, "");
  EXPECT_EQ(name.Ext, "");
}

}  // namespace
}  // namespace vantorel
