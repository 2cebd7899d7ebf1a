// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the teaching tools' tests share: the shipped chip library and the virtual tester's
// packages. A chip or package that is not there throws, failing the test that asked.

#include <stdexcept>
#include <string>
#include <vector>

#include "lab/ModelBench.h"
#include "chip/ChipLibrary.h"
#include "platform/DataFiles.h"
#include "tests/support/VirtualTester.h"

namespace vantorel::test {

inline std::vector<std::string> LibraryChipNames() {
  std::vector<std::string> names;
  for (const auto &chip : chip::LoadChipLibrary(FindDataPath("chips/")).chips)
    names.push_back(chip.Name());
  return names;
}

inline chip::TChipModel Chip(const std::string &name) {
  std::string error;
  auto chip = chip::LoadLibraryChip(FindDataPath("chips/"), name, error);
  if (!chip) throw std::runtime_error(error);
  return *chip;
}

// The virtual tester's package of that name in the shipped package table.
inline chip::TPackage Package(const std::string &name) {
  std::string error;
  auto package = lab::VirtualTesterPackage(ShippedPackageTable(), name, error);
  if (!package) throw std::runtime_error(error);
  return *package;
}

}  // namespace vantorel::test
