// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Program7400.h"

namespace vantorel::test {
namespace {

constexpr int kVcc = 14;
constexpr int kGnd = 7;

TLevel LevelOf(bool high) {
  return high ? Level1 : Level0;
}

void FillStep(TExtStrGr &grid, int col, const TGateStep &step) {
  for (const auto &gate : kGates) {
    const bool a1Read = step.readA1Before && gate[0] == 1;
    if (a1Read) {
      // Read, pull-up off: the tester sees 0; the chip's open TTL input sees 1.
      grid.GetCell(col, 1)->SetExpected(Level0);
    } else {
      grid.GetCell(col, gate[0])->SetStimulus(LevelOf(step.a));
    }
    grid.GetCell(col, gate[1])->SetStimulus(LevelOf(step.b));
    const bool a = a1Read ? true : step.a;
    grid.GetCell(col, gate[2])->SetExpected(LevelOf(!(a && step.b)));
  }
  grid.GetCell(col, kVcc)->SetStimulus(Level1);
  grid.GetCell(col, kGnd)->SetStimulus(Level0);
}

}  // namespace

std::vector<int> BuildProgram7400(TExtStrGr &grid, const std::vector<TGateStep> &steps) {
  grid.InitProgram(14);
  for (int pin = 1; pin <= 14; ++pin) grid.SetPinName(pin, "p" + std::to_string(pin));
  for (const auto &gate : kGates) {
    grid.GetCell(2, gate[0])->Mode = ModeOut;
    grid.GetCell(2, gate[1])->Mode = ModeOut;
  }
  grid.GetCell(2, kVcc)->Mode = ModeOut;
  grid.GetCell(2, kGnd)->Mode = ModeOut;
  std::vector<int> columns;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) {
      if (steps[i].readA1Before) {
        grid.InsertLine(KindConfig, 0, true);  // at the end: a step comes with it
        grid.GetCell(grid.ColCount() - 2, 1)->Mode = ModeIn;
      } else {
        grid.InsertLine(KindStep, 0, true);
      }
    }
    columns.push_back(grid.ColCount() - 1);
    FillStep(grid, columns.back(), steps[i]);
  }
  grid.SetModified(false);
  return columns;
}

}  // namespace vantorel::test
