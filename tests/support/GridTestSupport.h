// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared fixture of the grid tests: a grid with its reports recorded, programs built from a
// compact layout, and the four invariants of a built program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/ExtStrGrUnit.h"

namespace vantorel::test {

class GridFixture : public ::testing::Test {
 protected:
  GridFixture();
  ~GridFixture() override;

  // Builds a program of pins pins whose lines are given left to right as '@' (configuration)
  // and '#' (step), e.g. "@##@#", then forgets the reports of the building.
  void Build(const std::string &layout, int pins = 3);
  // The program as text: "@" for a configuration, the number for a step, separated by spaces.
  std::string Shape() const;
  // The codes reported since the last ClearReports, in order.
  const std::vector<int> &Codes() const { return codes_; }
  const std::vector<std::string> &Messages() const { return messages_; }
  int Beeps() const { return beeps_; }
  const std::vector<bool> &ModifiedCalls() const { return modifiedCalls_; }
  void ClearReports();

  TExtStrGr grid;

 private:
  std::vector<int> codes_;
  std::vector<std::string> messages_;
  std::vector<bool> modifiedCalls_;
  int beeps_ = 0;
};

// The program invariants (ProgramInvariants.h), with the first one broken named.
::testing::AssertionResult InvariantsHold(const TExtStrGr &grid);

}  // namespace vantorel::test
