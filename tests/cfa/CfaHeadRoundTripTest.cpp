// SPDX-License-Identifier: GPL-3.0-or-later
// The head line holds free text (the package name and the description) in front of and between
// its attributes; whatever text it holds, the file the program writes must read back the same.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cfa/CfaFixture.h"

namespace vantorel::test {
namespace {

// A first configuration of every pin read, as many pins as the head gives.
std::string Confa1(int pins) {
  std::string mask = "0";
  for (int pin = 2; pin <= pins; ++pin) mask += ",0";
  return "<confa1            mask=\"" + mask + "\">\r\n";
}

struct THead {
  std::string package;
  int pins;
  std::string description;
};

TEST(CfaHead, TextNamingAnAttributeReadsBack) {
  const THead heads[] = {
      {"SOpincount", 8, "SOpincount, NAND2, 03-12, Test"},
      {"SOname", 8, "SOname, NAND2, 03-12, Test"},
      {"name", 2, "name"},
      {"A pincount=", 2, "x pincount=5 name=y"},
      {"korpus", 14, "korpus=\"DIP8\""},
      {"DIP14 pincount=\"4", 14, "name=\"q\" pincount=\"3\""},
  };
  for (const THead &head : heads) {
    SCOPED_TRACE(head.package);
    CfaFixture saved;
    saved.grid.InitProgram(head.pins);
    saved.grid.PackageName = head.package;
    saved.grid.Description = head.description;
    const std::string written = saved.file.ProgramText();

    CfaFixture loaded;
    ASSERT_TRUE(loaded.file.LoadFromText(written)) << written;
    EXPECT_TRUE(loaded.Shown().empty());
    EXPECT_EQ(loaded.grid.PinCount(), head.pins);
    // Quotes become blanks on the way out; nothing else changes.
    std::string package = head.package;
    std::string description = head.description;
    std::replace(package.begin(), package.end(), '"', ' ');
    std::replace(description.begin(), description.end(), '"', ' ');
    EXPECT_EQ(loaded.grid.PackageName, package);
    EXPECT_EQ(loaded.grid.Description, description);
    EXPECT_EQ(loaded.file.ProgramText(), written);
  }
}

// Files as they stand on disk: an attribute's name inside an earlier value no longer hides the
// attribute, and a head that has always loaded loads as before.
TEST(CfaHead, AttributeNamedInsideAnEarlierValueIsStillFound) {
  struct TRow {
    std::string head;
    THead expected;
  };
  const TRow rows[] = {
      {"<head korpus=\"SOname\" pincount=\"8\" name=\"chip\">", {"SOname", 8, "chip"}},
      {"<head korpus=\"SOpincount\" pincount=\"8\" name=\"chip\">", {"SOpincount", 8, "chip"}},
      {"<head korpus=\"DIP4\" pincount=\"4\" name=\"NAND test\">", {"DIP4", 4, "NAND test"}},
      {"<head korpus=DIP4 pincount=4 name=NAND>", {"DIP4", 4, "NAND"}},
      // The package's closing quote is missing: the value swallows the next attribute's name,
      // and the only pincount there is, inside it, still gives the count.
      {"<head korpus=\"A pincount=\"2\" name=x\">", {"A pincount=", 2, "x\""}},
  };
  for (const TRow &row : rows) {
    SCOPED_TRACE(row.head);
    CfaFixture f;
    ASSERT_TRUE(f.file.LoadFromText(row.head + "\r\n" + Confa1(row.expected.pins)));
    EXPECT_EQ(f.grid.PackageName, row.expected.package);
    EXPECT_EQ(f.grid.PinCount(), row.expected.pins);
    EXPECT_EQ(f.grid.Description, row.expected.description);

    CfaFixture again;
    ASSERT_TRUE(again.file.LoadFromText(f.file.ProgramText()));
    EXPECT_TRUE(again.Shown().empty());
    EXPECT_EQ(again.file.ProgramText(), f.file.ProgramText());
  }
}

}  // namespace
}  // namespace vantorel::test
