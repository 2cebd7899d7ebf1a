// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>

#include "files/DialogTextUnit.h"
#include "grid/ExtStrGrUnit.h"

namespace vantorel {
namespace {

TEST(WholeNumber, DecimalWithinThe32BitRangeOnly) {
  struct Row {
    const char *text;
    std::optional<int> expected;
  };
  const Row rows[] = {
      {"0", 0},
      {"  42", 42},
      {"+7", 7},
      {"-15", -15},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"12 ", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"\t5", std::nullopt},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(WholeNumber(row.text), row.expected) << '"' << row.text << '"';
  }
}

TEST(PackageList, LinesBecomeEntriesWithTheirPinCounts) {
  struct Row {
    const char *text;  // code page 1251 bytes
    std::vector<TPackageEntry> entries;
    std::vector<int> pins;
  };
  const std::vector<Row> rows = {
      {"SO8=8\r\n", {{"SO8", "8"}}, {8}},
      {"SO8=eight\r\n", {{"SO8", "eight"}}, {14}},
      // A line without a name (no '=', nothing before it, or an empty line) is no package.
      {"PLCC28\r\n=16\r\n\r\nSO8=8\r\n\r\n", {{"SO8", "8"}}, {8}},
      {"A=1\nB=2\rC=3\r\n\r\nD=4", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}, {1, 2, 3, 4}},
      {"Q=a=b", {{"Q", "a=b"}}, {14}},
      {"W= +24", {{"W", " +24"}}, {24}},
      {"E=", {{"E", ""}}, {14}},
      {"\xCA\xEE\xF0\xEF\xF3\xF1=20", {{"Корпус", "20"}}, {20}},
      // A count that builds no pins, or more than a program may have, is not a pin count.
      {"Z=0\nN=-5\nH=99999999999", {{"Z", "0"}, {"N", "-5"}, {"H", "99999999999"}}, {14, 14, 14}},
      {"B=1024\nC=1025\nD=2147483647",
       {{"B", "1024"}, {"C", "1025"}, {"D", "2147483647"}},
       {kMaxPinCount, 14, 14}},
      {"", {}, {}},
      {"\r\n\r\n", {}, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    const std::vector<TPackageEntry> entries = ParsePackageList(row.text);
    ASSERT_EQ(entries, row.entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(PackagePinCount(entries[i].value), row.pins[i]) << entries[i].name;
    }
  }
}

}  // namespace
}  // namespace vantorel
