// SPDX-License-Identifier: GPL-3.0-or-later
// The package table as the testers read it, and the shipped table.

#include <gtest/gtest.h>

#include <fstream>

#include "chip/PackageTable.h"
#include "platform/DataFiles.h"
#include "tests/support/Printable.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::chip {
namespace {

std::string WriteTable(const std::string &text) {
  std::string path = test::MakeTempDir("table") + "tipdevice.ini";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ShippedPackageTable, SeatsA14PinChipAtPin1OfThe16PinSocket) {
  for (const char *tester : {"vtester", "tolk5"}) {
    std::string error;
    auto packages = LoadDevicePackages(FindDataPath("tipdevice.ini"), tester, error);
    ASSERT_TRUE(packages) << error;
    ASSERT_EQ(packages->size(), 2u) << tester;
    EXPECT_EQ((*packages)[0].name, "DIP14");
    EXPECT_EQ((*packages)[0].pinCount, 14);
    EXPECT_EQ((*packages)[0].route,
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ((*packages)[1].name, "DIP16");
    EXPECT_EQ((*packages)[1].pinCount, 16);
    EXPECT_EQ((*packages)[1].route.size(), 16u);
    EXPECT_EQ((*packages)[1].route.back(), 16);
  }
}

TEST(PackageTable, ReadsLikeTheSystemReadsIt) {
  std::string path = WriteTable(
      "<device1 name=other>\r\n"
      "  <korpus1 name=DIP8 route=\"8,7,6,5,4,3,2,1\">\r\n"
      "</device1>\r\n"
      "<device2 name=vtester>\r\n"
      "  <korpus1 name=NOROUTE pincount=8>\r\n"          // no route read yet: skipped
      "  <korpus2 name=DIP6 route=\"1,2,3,4,5,6\">\r\n"  // pincount from the route
      "  <korpus3 name=SAME pincount=6>\r\n"             // korpus2's route
      "  <korpus4 pincount=6>\r\n"                       // no name: skipped
      "  <korpus6 name=GAP route=\"1\">\r\n"             // after the gap: never read
      "</device2>\r\n"
      "<device3 name=vtester>\r\n"
      "  <korpus1 name=MORE route=\"3,2,1\">\r\n"  // a second tag adds to the first
      "</device3>\r\n"
      "<device5 name=late>\r\n"
      "</device5>\r\n");
  std::string error;
  auto packages = LoadDevicePackages(path, "vtester", error);
  ASSERT_TRUE(packages) << error;
  ASSERT_EQ(packages->size(), 3u);
  EXPECT_EQ((*packages)[0].name, "DIP6");
  EXPECT_EQ((*packages)[0].pinCount, 6);
  EXPECT_EQ((*packages)[1].name, "SAME");
  EXPECT_EQ((*packages)[1].route, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ((*packages)[2].name, "MORE");
  EXPECT_EQ((*packages)[2].pinCount, 3);
  // device5 comes after the missing device4.
  EXPECT_FALSE(LoadDevicePackages(path, "late", error));
  EXPECT_NE(error.find("no entry for the tester \"late\""), std::string::npos) << error;
}

// A pin read brings at most 10 bytes back: a bigger package could never be read, and a huge
// one made the tester build bit strings of 256 MiB before it answered anything.
TEST(PackageTable, PackagesAboveEightyPinsAreRefusedByName) {
  // korpus2 takes its count from a route of 81 bits.
  std::string table =
      "<device1 name=vtester>\r\n"
      "  <korpus1 name=HUGE pincount=2147483647 route=\"1,2,3\">\r\n"
      "  <korpus2 name=WIDE route=\"1";
  for (int bit = 2; bit <= 81; ++bit) table += "," + std::to_string(bit);
  table +=
      "\">\r\n"
      "  <korpus3 name=EDGE pincount=80 route=\"1,2\">\r\n"
      "</device1>\r\n";
  std::string path = WriteTable(table);
  std::string error;
  std::vector<std::string> notes;
  auto packages = LoadDevicePackages(path, "vtester", error,
                                     [&notes](const std::string &line) { notes.push_back(line); });
  ASSERT_TRUE(packages) << error;
  ASSERT_EQ(packages->size(), 1u);
  EXPECT_EQ((*packages)[0].name, "EDGE");
  EXPECT_EQ((*packages)[0].pinCount, 80);
  const std::string refused = ": at most 80 pins can be read back";
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                path + ": package HUGE (korpus1 of device1) refused, 2147483647 pins" + refused,
                path + ": package WIDE (korpus2 of device1) refused, 81 pins" + refused}));
}

TEST(PackageTable, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(LoadDevicePackages(test::PrivateDir() + "none.ini", "vtester", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantorel::chip
