// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  vantorel::test::PrepareEnvironment();
  return RUN_ALL_TESTS();
}
