// SPDX-License-Identifier: GPL-3.0-or-later
// The Uno tester's packages in the shipped package table against the board as soldered: tester
// bits 1 ... 16 are socket pins 1 ... 16, and a chip sits with its pin 1 at socket pin 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "protocol.h"
}
#include "chip/PackageTable.h"

namespace {

std::vector<vantorel::chip::TPackage> UnoPackages() {
  std::string error;
  const auto packages = vantorel::chip::LoadDevicePackages(
      std::string(VANTOREL_SOURCE_DIR) + "/data/tipdevice.ini", "diy-uno", error);
  EXPECT_TRUE(packages) << error;
  return packages.value_or(std::vector<vantorel::chip::TPackage>{});
}

struct TRoute {
  const char *package;
  int pinCount;
  std::vector<int32_t> route;
};

void PrintTo(const TRoute &row, std::ostream *out) {
  *out << row.package;
}

class UnoRoute : public testing::TestWithParam<TRoute> {};

TEST_P(UnoRoute, MeetsTheSocketAsWired) {
  const TRoute &row = GetParam();
  for (const vantorel::chip::TPackage &package : UnoPackages()) {
    if (package.name != row.package) continue;
    EXPECT_EQ(package.pinCount, row.pinCount);
    EXPECT_EQ(package.route, row.route);
    return;
  }
  ADD_FAILURE() << "no package " << row.package << " for diy-uno";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnoRoute,
    testing::Values(TRoute{"DIP14", 14, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16}},
                    TRoute{"DIP16", 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
    [](const testing::TestParamInfo<TRoute> &row) { return std::string(row.param.package); });

// The firmware takes every bit string as two bytes; a package of 8 pins or fewer gets strings of
// one byte, and the firmware would take the next command for the second byte and drive pins
// from it. Any package added for the board must keep to 9 ... 16 pins and to the socket.
TEST(UnoPackages, EveryPackageHasTwoByteStringsAndSitsAtSocketPin1) {
  const std::vector<vantorel::chip::TPackage> packages = UnoPackages();
  EXPECT_FALSE(packages.empty());
  for (const vantorel::chip::TPackage &package : packages) {
    SCOPED_TRACE(package.name);
    EXPECT_EQ((package.pinCount - 1) / 8 + 1, DIY_BIT_BYTES);
    ASSERT_EQ(package.route.size(), static_cast<size_t>(package.pinCount));
    const int row = package.pinCount / 2;
    for (int pin = 1; pin <= package.pinCount; ++pin)
      EXPECT_EQ(package.route[pin - 1], pin <= row ? pin : pin + DIY_BIT_COUNT - package.pinCount)
          << "pin " << pin;
  }
}

}  // namespace
