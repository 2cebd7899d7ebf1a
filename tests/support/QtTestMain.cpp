// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  vantorel::test::PrepareEnvironment();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
