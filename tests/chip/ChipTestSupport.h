// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared helpers of the chip model's tests: chips loaded from the data directory.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chip/ChipModel.h"
#include "platform/DataFiles.h"

namespace vantorel::chip::test {

// The chip's description from data/chips/; a failure to load fails the test.
inline std::optional<TChipModel> LoadChip(const std::string &name) {
  std::string error;
  std::optional<TChipModel> model = TChipModel::Load(FindDataPath("chips/"), name, error);
  if (!model) ADD_FAILURE() << error;
  return model;
}

}  // namespace vantorel::chip::test
